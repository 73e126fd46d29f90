/*
 * Connects a loading animation to Lua callbacks. The constructor maps message names to handlers,
 * and the handlers pass control to the stored Lua functions through CallListener. The animator
 * found at the first frame is what Run and Stop act on.
 */
#include "boot/luahost/LoadingAniController.h"

#include <utility>

#include "engine/GameObject.h"
#include "engine/anim/Animator.h"

LoadingAniController::LoadingAniController() {
    OnMessage("OnTipShow", [this](const std::string&) { OnTipShow(); });
    OnMessage("OnStartBoomStar", [this](const std::string&) { OnStartBoomStar(); });
    OnMessage("OnAnimStop", [this](const std::string&) { OnAnimStop(); });
    OnMessage("OnFinish", [this](const std::string&) { OnFinish(); });
}

void LoadingAniController::OnFirstFrame() {
    _animator = Owner().GetComponent<engine::Animator>();
}

void LoadingAniController::OnDestroyed() {
    // With no animator, a later Run or Stop does nothing.
    _animator = nullptr;
    // Only this component's handles go: another holder of the same Lua function keeps it.
    _onTipsShow = {};
    _onBoomStar = {};
    _onStop = {};
    _onFinish = {};
}

engine::Animator* LoadingAniController::GetAnimator() const {
    return _animator.get();
}

void LoadingAniController::AddListener(lua::Function onTipShow, lua::Function onBoomStar,
                                       lua::Function onStop, lua::Function onFinish) {
    // All four handles are replaced together, so passing an empty function clears that event.
    _onTipsShow = std::move(onTipShow);
    _onBoomStar = std::move(onBoomStar);
    _onStop = std::move(onStop);
    _onFinish = std::move(onFinish);
}

void LoadingAniController::CallListener(const lua::Function& listener) {
    // An event without a function is normal: a message can arrive before AddListener has run.
    if (listener.Empty()) return;
    // A copy: the function may replace the listeners or destroy this component while it runs.
    lua::Function call = listener;
    call.Call();
}

void LoadingAniController::OnTipShow() {
    CallListener(_onTipsShow);
}

void LoadingAniController::OnStartBoomStar() {
    CallListener(_onBoomStar);
}

void LoadingAniController::OnAnimStop() {
    // The speed goes to 0 before the call, so a listener that calls Run leaves the animation
    // running; in the reverse order Stop would undo it.
    Stop();
    CallListener(_onStop);
}

void LoadingAniController::OnFinish() {
    CallListener(_onFinish);
}

void LoadingAniController::Run(float speed) {
    if (_animator) _animator->Speed(speed);
}

void LoadingAniController::Stop() {
    if (_animator) _animator->Speed(0);
}

#pragma once
// LoadingAniController: hands the four animation events of a loading animation to Lua and lets Lua run or
// stop it.
//
// The events arrive as the messages "OnTipShow", "OnStartBoomStar", "OnAnimStop" and "OnFinish" (their text
// is not used). OnTipShow, OnStartBoomStar and OnFinish call the Lua function given for them by AddListener,
// with no arguments, when one is set; OnAnimStop first stops the animation (Stop) and then calls its
// function. Run and Stop set the animator's speed; the animator is the one on the same object, taken at the
// first frame, so before it they do nothing.
//
// The component holds its own handles on the Lua functions: AddListener replaces them and destruction drops
// them, and a Lua function goes when its last holder lets go, so the same function may be given to several
// controllers or for several events. A call after the Lua state has been disposed is skipped with the binding
// layer's log line; a Lua error inside a function is logged by the binding layer and the animation goes on.
// Main thread only.
#include "engine/Component.h"
#include "lua/Lua.h"

namespace engine {
class Animator;
}

class LoadingAniController : public engine::Component {
public:
    LoadingAniController();

    // Stores the four functions, replacing the earlier ones; any of them may be empty.
    void AddListener(lua::Function onTipShow, lua::Function onBoomStar, lua::Function onStop,
                     lua::Function onFinish);
    void OnTipShow();
    void OnStartBoomStar();
    void OnAnimStop();
    void OnFinish();
    // Sets the animator's speed (a negative one too), when there is an animator.
    void Run(float speed);
    // Sets the animator's speed to 0, when there is an animator.
    void Stop();

    engine::Animator* GetAnimator() const;

protected:
    void OnFirstFrame() override;
    void OnDestroyed() override;

private:
    static void CallListener(const lua::Function& listener);

    engine::Ref<engine::Animator> _animator;
    lua::Function _onTipsShow;
    lua::Function _onBoomStar;
    lua::Function _onStop;
    lua::Function _onFinish;
};

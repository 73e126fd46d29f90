/*
 * Reports the start and end of animation clips through a callback and can switch the animator off
 * between plays. OnCreate prepares the animator once: private clip copies first, then the events
 * on them. From then on the events come back as messages to EventNotify, while Play and RePlay
 * start states through CrossFade. The `lazy` flag links both sides: CrossFade enables the animator
 * and EventNotify disables it.
 */
#include "boot/luahost/LuaUIAnimationHelper.h"

#include <memory>

#include "engine/Fields.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/anim/Animator.h"

namespace VAvivozozo {

LuaUIAnimationHelper::LuaUIAnimationHelper() {
    OnMessage(kEventFunction, [this](const std::string& value) { EventNotify(value); });
}

void LuaUIAnimationHelper::OnCreate() {
    m_Animator = Owner().GetComponent<engine::Animator>();
    if (!m_Animator) {
        engine::log::Warning("LuaUIAnimationHelper on '" + Owner().Name() + "' has no animator");
        return;
    }
    // There is no return here: the two calls below check for the controller themselves, and a lazy
    // animator is still disabled.
    if (!m_Animator->Controller())
        engine::log::Warning("LuaUIAnimationHelper on '" + Owner().Name() +
                             "': the animator has no controller");
    // The clones must be in place before the events are added; in the other order the events would
    // land on the original clips.
    OverrideAnimation();
    SetAnimationEvent();
    // The flag is read at this moment; setting it later leaves the animator enabled until a clip's
    // end event is handled.
    if (lazy) m_Animator->Enabled(false);
}

engine::Animator* LuaUIAnimationHelper::GetAnimator() const {
    return m_Animator.get();
}

void LuaUIAnimationHelper::OverrideAnimation() {
    if (!m_Animator) return;
    engine::AnimatorController* base = m_Animator->Controller();
    if (!base) return;
    auto overrides = std::make_unique<engine::AnimatorOverrideController>(base);
    overrides->CloneEveryClip();
    // The animator keeps the override controller; one it kept before (an earlier override) goes with it,
    // while the new one holds clones of its clips, events included.
    m_Animator->Controller(std::move(overrides));
}

void LuaUIAnimationHelper::SetAnimationEvent() {
    if (!m_Animator) return;
    engine::AnimatorController* controller = m_Animator->Controller();
    if (!controller) return;
    for (const engine::Ref<engine::AnimationClip>& clip : controller->clips) {
        if (!clip) continue;
        const std::string& name = clip->Name();
        clip->AddEvent({0, kEventFunction, name + kStartSuffix});
        clip->AddEvent({clip->length, kEventFunction, name + kEndSuffix});
    }
}

void LuaUIAnimationHelper::CrossFade(const std::string& name, float normalizedTimeOffset) {
    if (!m_Animator) return;
    // The animator is enabled before the cross-fade, since a lazy one is off between plays.
    if (lazy) m_Animator->Enabled(true);
    m_Animator->CrossFade(name, 0, -1, normalizedTimeOffset);
}

void LuaUIAnimationHelper::Play(const std::string& name) {
    CrossFade(name, engine::Animator::kDefaultTime);
}

void LuaUIAnimationHelper::RePlay(const std::string& name) {
    CrossFade(name, 0);
}

// "Open@end" gives "Open" and "end"; "a@b@c" gives "a" and "b". Both parts are views into the
// argument and must not outlive it.
LuaUIAnimationHelper::EventText LuaUIAnimationHelper::SplitEventText(std::string_view value) {
    size_t at = value.find('@');
    if (at == std::string_view::npos) return {value, {}};
    std::string_view rest = value.substr(at + 1);
    return {value.substr(0, at), rest.substr(0, rest.find('@'))};
}

void LuaUIAnimationHelper::EventNotify(const std::string& value) {
    if (!onEventNotify) return;
    EventText text = SplitEventText(value);
    // Decided before the callback runs, because text.kind is only a view into `value`.
    bool end = text.kind == "end";
    // The callback may replace itself or destroy this component: it runs from a copy, and nothing of the
    // component is touched afterwards unless it is still there.
    engine::Ref<LuaUIAnimationHelper> self(this);
    EventNotifyHandler notify = onEventNotify;
    notify(std::string(text.clipName), std::string(text.kind));
    if (!self || !lazy || !end) return;
    if (m_Animator) m_Animator->Enabled(false);
}

void LuaUIAnimationHelper::Reflect(engine::FieldVisitor& v) {
    v.Field("lazy", lazy);
}

}  // namespace VAvivozozo

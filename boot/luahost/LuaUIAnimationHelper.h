#pragma once
// LuaUIAnimationHelper: makes every clip of a UI element's animator announce its start and its end to a Lua
// callback, and can keep the animator switched off between plays.
//
// When created it takes the animator on its object, gives it an override controller whose clips are clones
// of the originals (OverrideAnimation), adds to every clone an animation event "EventNotify" with the text
// "<clip>@start" at time 0 and one with "<clip>@end" at the clip's length (SetAnimationEvent), and, when
// `lazy` is set, disables the animator. The events arrive as the message "EventNotify": the text is split at
// its first "@" and `onEventNotify` gets (clip name, kind); with `lazy` an "end" then disables the animator
// again, so a lazy element's animator runs only from Play to the end of a clip. A text without "@" gives the
// kind "" (the callback is called, nothing is disabled); a text with several "@" gives what lies between the
// first and the second as the kind.
//
// Without a callback an event does nothing at all: a lazy animator is then never disabled again. Calling
// SetAnimationEvent a second time adds a second pair of events to every clip, so each start and end is
// reported twice. A callback that destroys the element ends the handling of that event; a Lua error inside
// it is logged by the binding layer and the handling goes on.
//
// No animator on the object, or an animator without a controller, is a warning line at creation; the members
// that need them then do nothing. Main thread only.
#include <functional>
#include <string>
#include <string_view>

#include "engine/Component.h"

namespace engine {
class Animator;
}

namespace VAvivozozo {

class LuaUIAnimationHelper : public engine::Component {
public:
    using EventNotifyHandler = std::function<void(const std::string& clipName, const std::string& kind)>;

    // Text parameters of the events SetAnimationEvent adds: the clip name, then one of these.
    static constexpr const char* kEventFunction = "EventNotify";
    static constexpr const char* kStartSuffix = "@start";
    static constexpr const char* kEndSuffix = "@end";

    LuaUIAnimationHelper();

    // Called with (clip name, kind) for every event; none at first.
    EventNotifyHandler onEventNotify;
    // Keeps the animator enabled only while a clip plays; false unless set in the template or from Lua.
    bool lazy = false;

    // Replaces the animator's controller by an override controller built on it in which every clip is a
    // clone of itself with the same name, so the events added next change only this animator.
    void OverrideAnimation();
    // Adds to every clip of the animator's controller the events "EventNotify" with "<clip>@start" at 0 and
    // "<clip>@end" at the clip's length.
    void SetAnimationEvent();
    // Enables the animator when `lazy`, then cross-fades at once to the state `name` on the first layer that
    // has it; a state already playing goes on where it is.
    void Play(const std::string& name);
    // Like Play, but the state starts from its beginning, also when it is already playing.
    void RePlay(const std::string& name);
    // The receiver of the events: see the top of this file.
    void EventNotify(const std::string& value);

    // The two parts of an event text: the clip name before the first "@", and the kind up to the next "@"
    // ("" when there is no "@").
    struct EventText {
        std::string_view clipName;
        std::string_view kind;
    };
    static EventText SplitEventText(std::string_view value);

    engine::Animator* GetAnimator() const;

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnCreate() override;

private:
    void CrossFade(const std::string& name, float normalizedTimeOffset);

    // The animator on the same object, taken when the component is created.
    engine::Ref<engine::Animator> m_Animator;
};

}  // namespace VAvivozozo

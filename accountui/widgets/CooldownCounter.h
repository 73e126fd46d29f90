#pragma once
// KVPublic::OlSdk::Plinth::UI::Common::CooldownCounter: the countdown of a button that must not ask the
// account web service too often. It is ready (ticker 0) when built and adds one click action to its button:
// the trigger, called with the counter's StartCooldown, so that the trigger starts the cooldown only once the
// service has accepted the request. StartCooldown when ready runs the start action and counts `timeSpan`
// seconds down; each Step (the owner's per-frame action, in scaled frame time) lowers the ticker by the
// frame's duration, passes the seconds left truncated toward zero to the update action, and at 0 runs the
// end action and is ready again. A click while cooling calls the trigger again (the owners keep the button
// not interactable then); StartCooldown does nothing while cooling.
//
// The counter holds its button weakly, and the start action it hands to the trigger (which a reply handler
// may keep) holds the counter weakly: a late reply after the counter is gone starts nothing.
#include <functional>
#include <memory>

#include "engine/GameObject.h"
#include "engine/ui/Selectable.h"

namespace KVPublic::OlSdk::Plinth::UI::Common {

// The trigger of a cooldown button: it receives the action that starts the cooldown.
using ActionHandler = std::function<void(std::function<void()> startCooldown)>;

class CooldownCounter {
public:
    CooldownCounter(engine::ui::Button* button, std::function<void()> startCooldownAction,
                    std::function<void(int)> updateCooldownAction, std::function<void()> endCooldownAction,
                    ActionHandler triggerAction, float timeSpan);
    ~CooldownCounter();
    CooldownCounter(const CooldownCounter&) = delete;
    CooldownCounter& operator=(const CooldownCounter&) = delete;

    void StartCooldown();
    // One frame: `deltaTime` seconds (the frame's scaled duration by default).
    void Step();
    void Step(float deltaTime);
    void EndCooldown();
    float GetTicker() const { return m_ticker; }
    bool Ready() const { return m_active; }

private:
    engine::Ref<engine::ui::Button> m_button;
    engine::ui::UiEvent<>::Token m_clickToken = 0;
    std::function<void()> m_start, m_end;
    std::function<void(int)> m_update;
    ActionHandler m_trigger;
    float m_timeSpan;
    float m_ticker = 0;
    bool m_active = true;
    std::shared_ptr<CooldownCounter*> m_self = std::make_shared<CooldownCounter*>(this);
};

}  // namespace KVPublic::OlSdk::Plinth::UI::Common

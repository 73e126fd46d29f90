/*
 * Runs one countdown as a two-state machine: ready, or cooling with a ticker that Step lowers. A
 * click only calls the trigger; the state changes when the start action given to it is called,
 * possibly much later.
 */
#include "accountui/widgets/CooldownCounter.h"

#include <cmath>

#include "engine/Player.h"

namespace KVPublic::OlSdk::Plinth::UI::Common {

CooldownCounter::CooldownCounter(engine::ui::Button* button, std::function<void()> startCooldownAction,
                                 std::function<void(int)> updateCooldownAction,
                                 std::function<void()> endCooldownAction, ActionHandler triggerAction,
                                 float timeSpan)
    : m_button(button),
      m_start(std::move(startCooldownAction)),
      m_end(std::move(endCooldownAction)),
      m_update(std::move(updateCooldownAction)),
      m_trigger(std::move(triggerAction)),
      m_timeSpan(timeSpan) {
    if (!button) return;
    m_clickToken = button->onClick.AddListener([this] {
        if (!m_trigger) return;
        // The reply handler may outlive the counter. m_self dies with the counter, so lock() then
        // fails and the late call is dropped.
        std::weak_ptr<CooldownCounter*> self = m_self;
        m_trigger([self] {
            if (auto counter = self.lock()) (*counter)->StartCooldown();
        });
    });
}

CooldownCounter::~CooldownCounter() {
    if (engine::ui::Button* button = m_button.get()) button->onClick.RemoveListener(m_clickToken);
}

void CooldownCounter::StartCooldown() {
    if (!m_active) return;
    if (m_start) m_start();
    m_ticker = m_timeSpan;
    m_active = false;
}

void CooldownCounter::Step() {
    Step(engine::GetTime().deltaTime);
}

void CooldownCounter::Step(float deltaTime) {
    if (m_active) return;
    m_ticker -= deltaTime;
    // With 60 seconds and a 0.02-second frame the first value is trunc(59.98) = 59, so 60 itself
    // is not reported.
    if (m_update) m_update(static_cast<int>(std::trunc(m_ticker)));
    if (m_ticker <= 0) EndCooldown();
}

void CooldownCounter::EndCooldown() {
    // Runs before the state is reset, so a StartCooldown called from inside the end action is
    // ignored.
    if (m_end) m_end();
    m_ticker = 0;
    m_active = true;
}

}  // namespace KVPublic::OlSdk::Plinth::UI::Common

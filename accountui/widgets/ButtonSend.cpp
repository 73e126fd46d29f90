/*
 * Ties a caller's send action to a cooldown counter that is stepped once a frame. The counter's
 * callbacks go through the virtual hooks, so a derived class can react to the cooldown without
 * touching its timing.
 */
#include "accountui/widgets/ButtonSend.h"

#include "engine/ui/Selectable.h"

namespace KVPublic::OlSdk::Plinth::UI::Common {

void ButtonSend::Reg(ActionHandler action) {
    // Both entries would step the same current counter, so keeping the old one would end a
    // 60-second cooldown after about 30.
    if (m_myCooldownCounter) OLUIManager::UnRegisterUpdateAction(m_updateToken);
    m_myCooldownCounter = std::make_unique<CooldownCounter>(
        GetComponent<engine::ui::Button>(), [this] { OnActionStart(); }, [this](int n) { OnActionUpdate(n); },
        [this] { OnActionEnd(); }, std::move(action), kCooldownSeconds);
    engine::Ref<ButtonSend> self(this);
    m_updateToken = OLUIManager::RegisterUpdateAction([self] {
        if (ButtonSend* b = self.get()) b->MyUpdate();
    });
}

void ButtonSend::MyUpdate() {
    if (m_myCooldownCounter) m_myCooldownCounter->Step();
}

void ButtonSend::OnDestroyed() {
    if (m_myCooldownCounter) OLUIManager::UnRegisterUpdateAction(m_updateToken);
}

}  // namespace KVPublic::OlSdk::Plinth::UI::Common

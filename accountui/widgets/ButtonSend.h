#pragma once
// KVPublic::OlSdk::Plinth::UI::Common::ButtonSend: a send button that only keeps a 60-second cooldown for its
// panel. Reg(action) builds a counter whose trigger is `action` (it receives the start of the cooldown) and
// joins the account UI's per-frame action list; the looks never change (the three hooks are empty here), and
// the caller refuses a new send while GetTicker() is above 0.
#include <memory>

#include "accountui/ui/OLUIManager.h"
#include "accountui/widgets/CooldownCounter.h"
#include "engine/GameObject.h"

namespace KVPublic::OlSdk::Plinth::UI::Common {

class ButtonSend : public engine::Component {
public:
    static constexpr float kCooldownSeconds = 60;

    void Reg(ActionHandler action);
    float GetTicker() const { return m_myCooldownCounter ? m_myCooldownCounter->GetTicker() : 0.f; }
    void MyUpdate();

    virtual void OnActionStart() {}
    virtual void OnActionUpdate(int) {}
    virtual void OnActionEnd() {}

protected:
    void OnDestroyed() override;

private:
    std::unique_ptr<CooldownCounter> m_myCooldownCounter;
    OLUIManager::UpdateToken m_updateToken{};
};

}  // namespace KVPublic::OlSdk::Plinth::UI::Common

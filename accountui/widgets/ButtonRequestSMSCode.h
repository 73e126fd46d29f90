#pragma once
// KVPublic::OlSdk::Plinth::UI::Common::ButtonRequestSMSCode: the get-verification-code button. Its 60-second
// cooldown starts only when the service has accepted a request (RequestSmsCodeBase.h has the rules), and is
// stepped by the account UI's per-frame action list, so it runs on while its dialog is closed.
//
// Reg (mainland: the number field; overseas: the area-code dropdown and the number field) replaces the
// request rules and the cooldown-ended action. Only the first Reg builds the counter, takes the label's
// authored text and joins the action list; a later one keeps a running cooldown. The looks:
//
//   accepted         SMS style off (grey label), "已发送"
//   each frame       "<n>秒后重试", n the seconds left truncated (59 down to 0; written when n changes)
//   at 60 s          SMS style on (red label), the authored label (or its translation when the label
//                    carries a translator), CooldownEnded true for good, the cooldown-ended action
//
// Open restyles the button from the time left. OnClick starts the cooldown as an accepted request does (the
// voice code uses it). The label is the first text label below the button.
#include <functional>
#include <memory>
#include <string>

#include "accounts/plinth/UseScene.h"
#include "accountui/ui/OLDialogBehavior.h"
#include "accountui/ui/OLUIManager.h"
#include "accountui/widgets/CooldownCounter.h"
#include "accountui/widgets/RequestSmsCodeBase.h"
#include "accountui/widgets/WidgetTexts.h"

namespace KVPublic::OlSdk::Plinth::UI::Common {

class ButtonRequestSMSCode : public OLDialogBehavior {
public:
    static constexpr float kCooldownSeconds = 60;

    void Reg(engine::ui::InputField* mobile, std::string defalutMobile, ResponseHandler responseHandler,
             std::function<void()> onCooldownEndedAction, UseScene useScene);
    void Reg(engine::ui::Dropdown* ddAreaCode, engine::ui::InputField* ifMobile,
             std::string defalultMobileWithoutAreaCode, ResponseHandler responseHandler,
             std::function<void()> onCooldownEndedAction, UseScene useScene);

    void Open() override;
    bool CooldownEnded() const { return m_cooldownEnded; }
    void OnClick();
    float GetTicker() const { return m_counter ? m_counter->GetTicker() : 0.f; }
    void MyUpdate();

protected:
    void OnDestroyed() override;

private:
    void FirstReg();
    void OnCooldownStart();
    void OnCooldownUpdate(int ticker);
    void OnCooldownEnd();
    engine::ui::Text* Label() const;
    engine::ui::Button* Button() const { return GetComponent<engine::ui::Button>(); }

    std::unique_ptr<CooldownCounter> m_counter;
    std::unique_ptr<RequestSmsCodeBase> m_strategy;
    std::function<void()> m_onCooldownEndedAction;
    CooldownLabel m_label{"秒后重试"};
    bool m_cooldownEnded = false;
    OLUIManager::UpdateToken m_updateToken{};
};

}  // namespace KVPublic::OlSdk::Plinth::UI::Common

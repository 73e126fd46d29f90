#pragma once
// KVPublic::OlSdk::Plinth::UI::Common::ButtonResendEmail: the resend-activation-mail button, with its
// 60-second cooldown on the account UI's per-frame action list. Reg(field) builds a counter whose trigger
// checks the trimmed mail ("" toasts "请输入邮箱", not a mail address "请输入正确帐号") and asks the service
// to resend; accepted: the cooldown starts and the toast "邮件发送成功，请注意查收"; refused: "d" and the
// code.
//
//   cooling       not interactable, the button's disabled trigger (when it has a state machine), "已发送"
//   each frame    "<n>秒后可重试" (written when n changes)
//   at 60 s       interactable, the normal trigger, the authored label (or its translation)
//
// Each Reg builds a new counter and joins the action list again (the resend dialog calls it once, when it
// first starts); the previous counter is let go with its click action and its entry.
#include <memory>
#include <string>

#include "accountui/ui/OLDialogBehavior.h"
#include "accountui/ui/OLUIManager.h"
#include "accountui/widgets/CooldownCounter.h"
#include "accountui/widgets/WidgetTexts.h"
#include "engine/ui/InputField.h"

namespace KVPublic::OlSdk::Plinth::UI::Common {

class ButtonResendEmail : public OLDialogBehavior {
public:
    static constexpr float kCooldownSeconds = 60;

    void Reg(engine::ui::InputField* inputMail);
    void OnClick();
    float GetTicker() const { return m_counter ? m_counter->GetTicker() : 0.f; }
    void MyUpdate();

protected:
    void OnDestroyed() override;

private:
    void OnBtnSendClick(std::function<void()> start);
    void OnCooldownStart();
    void OnCooldownUpdate(int ticker);
    void OnCooldownEnd();
    void FireTrigger(const std::string& trigger);
    engine::ui::Text* Label() const;

    engine::Ref<engine::ui::InputField> m_inputMail;
    std::unique_ptr<CooldownCounter> m_counter;
    CooldownLabel m_label{"秒后可重试"};
    OLUIManager::UpdateToken m_updateToken{};
};

}  // namespace KVPublic::OlSdk::Plinth::UI::Common

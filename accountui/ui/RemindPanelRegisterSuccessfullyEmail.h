#pragma once
// KVPublic::OlSdk::Plinth::UI::RemindPanelRegisterSuccessfullyEmail: the notice after a mainland registration
// by mail, a panel of DialogRemind: the account must be activated from the mail the service sent.
//
// Open(mail) shows it with "TextMail" = mail. At the first Open it sets itself up, once:
//   ButtonResendMail  a Common::ButtonSend (its 60-second cooldown runs on while the notice is closed) whose
//                     trigger, while time is left, toasts "验证邮件已经发送, 请登录邮箱查看" and sends
//                     nothing; else asks the service to resend the activation mail of "TextMail": accepted,
//                     the cooldown starts and the toast "邮件发送成功，请注意查收"; refused, "d" and the
//                     code; a reply without a usable code "n1001"
//   ButtonCheckMail   the webmail page of the address (Utilities::GetMailLoginUrl) in the system browser,
//                     else the toast "抱歉!未找到对应的邮箱登录地址，请自己登录邮箱查看邮件！"
// A reply that comes after the panel is gone is dropped. Main thread only.
#include <functional>
#include <string>

#include "accountui/ui/PanelBase.h"

namespace engine::ui {
class Text;
}

namespace KVPublic::OlSdk::Plinth::UI {

class RemindPanelRegisterSuccessfullyEmail : public PanelBase {
public:
    using PanelBase::Open;
    virtual void Open(const std::string& mail);

    void OnBtnResendMailClick(std::function<void()> cooldownAction);
    void OnCheckMail();

private:
    void SetUp();
    engine::ui::Text* MailLabel() const;

    bool m_setUp = false;
};

}  // namespace KVPublic::OlSdk::Plinth::UI

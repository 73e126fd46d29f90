/*
 * Shows where the activation mail went and lets the player resend it or open the mailbox. The
 * label "TextMail" is the only store of the address: Open() writes it, and both button handlers
 * read it back, so changing its text changes where mail is requested. The resend button passes in
 * a function that starts its cooldown, which is called only after an accepted reply.
 */
#include "accountui/ui/RemindPanelRegisterSuccessfullyEmail.h"

#include "accounts/plinth/OLImplGS.h"
#include "accounts/plinth/Utilities.h"
#include "accountui/ui/DialogControls.h"
#include "accountui/widgets/ButtonSend.h"
#include "accountui/widgets/WidgetReply.h"
#include "accountui/widgets/WidgetTexts.h"
#include "engine/Errors.h"
#include "engine/GameObject.h"
#include "engine/device/Device.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace KVPublic::OlSdk::Plinth::UI {

engine::ui::Text* RemindPanelRegisterSuccessfullyEmail::MailLabel() const {
    return ControlAt<engine::ui::Text>(Owner(), "TextMail");
}

void RemindPanelRegisterSuccessfullyEmail::Open(const std::string& mail) {
    PanelBase::Open();
    // The flag keeps repeated opens from attaching the handlers again, which would run
    // OnCheckMail() several times per click.
    if (!m_setUp) SetUp();
    MailLabel()->SetText(mail);
}

void RemindPanelRegisterSuccessfullyEmail::SetUp() {
    m_setUp = true;
    engine::Ref<RemindPanelRegisterSuccessfullyEmail> self(this);
    ControlAt<Common::ButtonSend>(Owner(), "ButtonResendMail")->Reg([self](std::function<void()> start) {
        if (auto* p = self.get()) p->OnBtnResendMailClick(std::move(start));
    });
    ControlAt<engine::ui::Button>(Owner(), "ButtonCheckMail")->onClick.AddListener([self] {
        if (auto* p = self.get()) p->OnCheckMail();
    });
}

void RemindPanelRegisterSuccessfullyEmail::OnBtnResendMailClick(std::function<void()> cooldownAction) {
    engine::GameObject* resend = Owner().Find("ButtonResendMail");
    auto* send = resend ? resend->GetComponent<Common::ButtonSend>() : nullptr;
    // With 40 seconds left the click only toasts; at 0 it goes on to the request. If the button is
    // not found, the cooldown check is skipped.
    if (send && send->GetTicker() > 0) {
        Common::Toast("验证邮件已经发送, 请登录邮箱查看");
        return;
    }
    engine::Ref<RemindPanelRegisterSuccessfullyEmail> self(this);
    OLImplGS::ResendActiveMail(MailLabel()->GetText(), [self, cooldownAction = std::move(cooldownAction)](
                                                           const std::shared_ptr<IOLResult>& result) {
        if (!self.get()) return;
        if (!Common::AcceptedReply(*result)) return;
        // Started only here, so a refused request leaves the button free for another try at once.
        // An empty function is allowed and skipped.
        if (cooldownAction) cooldownAction();
        Common::Toast("邮件发送成功，请注意查收");
    });
}

void RemindPanelRegisterSuccessfullyEmail::OnCheckMail() {
    if (std::optional<std::string> page = Utilities::GetMailLoginUrl(MailLabel()->GetText()))
        engine::OpenURL(*page);
    else
        Common::Toast("抱歉!未找到对应的邮箱登录地址，请自己登录邮箱查看邮件！");
}

}  // namespace KVPublic::OlSdk::Plinth::UI

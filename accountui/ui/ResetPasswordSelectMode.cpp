/*
 * Fills the reset choice from the strings given to the three-argument Open and routes its two
 * buttons. That Open has to run before a click, because both click handlers read the account it
 * stored. The phone route swaps panels at once, while the mail route sends a request and leaves
 * the dialogs alone until the reply is accepted.
 */
#include "accountui/ui/ResetPasswordSelectMode.h"

#include "accounts/plinth/OLImplGS.h"
#include "accounts/plinth/Utilities.h"
#include "accountui/AccountTexts.h"
#include "accountui/ui/DialogControls.h"
#include "accountui/ui/DialogRemind.h"
#include "accountui/ui/OLUIManager.h"
#include "accountui/ui/RemindPanelFindPassword.h"
#include "accountui/ui/ResetPasswordPhoneNumber.h"
#include "accountui/widgets/WidgetReply.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace KVPublic::OlSdk::Plinth::UI {

void ResetPasswordSelectMode::Open(const std::string& acct, const std::string& mobile,
                                   const std::string& email) {
    // The parameterless overload shows the panel and sets the dialog's mode before the labels are
    // written.
    Open();
    m_plainAccount = acct;
    m_encodedMobile = mobile;
    m_encodedEmail = email;
    ControlAt<engine::ui::Text>(Owner(), "TextTips1")
        ->SetText(
            AccountTexts::Format(AccountTexts::GetLan("你正在为帐号 <color=#D93C2FFF>{0}</color> 找回密码"),
                                 Utilities::EncodeOrlanAccount(acct)));
    ControlAt<engine::ui::Text>(Owner(), "ImageInputBg3/ButtonMode1/TextPhone")->SetText(mobile);
    ControlAt<engine::ui::Text>(Owner(), "ImageInputBg4/ButtonMode2/TextMail")->SetText(email);
}

void ResetPasswordSelectMode::OnCreate() {
    engine::Ref<ResetPasswordSelectMode> self(this);
    // Each listener holds a Ref and tests it, so a click that arrives after the panel is gone does
    // nothing.
    ControlAt<engine::ui::Button>(Owner(), "ImageInputBg3/ButtonMode1")->onClick.AddListener([self] {
        if (ResetPasswordSelectMode* panel = self.get()) panel->OnBtnResetPasswordByMobile();
    });
    ControlAt<engine::ui::Button>(Owner(), "ImageInputBg4/ButtonMode2")->onClick.AddListener([self] {
        if (ResetPasswordSelectMode* panel = self.get()) panel->OnBtnResetPasswordByEmail();
    });
}

void ResetPasswordSelectMode::OnBtnResetPasswordByMobile() {
    // The account is copied out first, so the value handed on does not depend on this panel once
    // Close has run.
    const std::string acct = m_plainAccount;
    Close();
    OLUIManager::OpenDialog<DialogResetPassword>()->GetPanel<Common::ResetPasswordPhoneNumber>()->Open(
        acct, "", "");
}

void ResetPasswordSelectMode::OnBtnResetPasswordByEmail() {
    ResetWithMail(m_plainAccount, m_encodedEmail);
}

void ResetPasswordSelectMode::ResetWithMail(const std::string& acct, const std::string& email) {
    // The reply can come after the caller's strings are gone, so the address is captured by value;
    // no panel is captured.
    OLImplGS::ResetOrlanPasswordWithMail(acct, [email](const std::shared_ptr<IOLResult>& r) {
        if (!Common::AcceptedReply(*r)) return;
        OLUIManager::OpenDialog<DialogRemind>()->GetPanel<RemindPanelFindPassword>()->Open(email);
        OLUIManager::CloseDialog<DialogResetPassword>();
    });
}

}  // namespace KVPublic::OlSdk::Plinth::UI

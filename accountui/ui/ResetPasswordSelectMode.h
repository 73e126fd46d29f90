#pragma once
// KVPublic::OlSdk::Plinth::UI::ResetPasswordSelectMode: the choice between resetting by phone and by mail,
// opened for the account and the masked number and address the service sent.
//
// Open(acct, mobile, email) opens it (DialogResetPassword::mode = SelectMode), keeps the three, writes
// "TextTips1" = "你正在为帐号 <color=#D93C2FFF>{0}</color> 找回密码" with the masked account, and the
// service's texts unchanged into "ImageInputBg3/ButtonMode1/TextPhone" and
// "ImageInputBg4/ButtonMode2/TextMail". Its buttons, attached when it is first shown: by phone hides it and
// opens the phone step of the reset dialog for the account ("", ""); by mail is ResetWithMail(account, the
// service's address).
//
// ResetWithMail(acct, email): OLImplGS::ResetOrlanPasswordWithMail(acct); once the service accepts, the
// notice RemindPanelFindPassword opens with `email` and the reset dialog closes; a refusal raises "d" and
// its code and leaves the dialog as it is (a reply without a usable code raises "n1001"). Main thread only.
#include <string>

#include "accountui/ui/DialogResetPassword.h"
#include "accountui/ui/PanelBase.h"

namespace KVPublic::OlSdk::Plinth::UI {

class ResetPasswordSelectMode : public PanelBase {
public:
    void Open() override {
        PanelBase::Open();
        DialogResetPassword::mode = DialogResetPassword::Mode::SelectMode;
    }
    virtual void Open(const std::string& acct, const std::string& mobile, const std::string& email);

    void OnBtnResetPasswordByMobile();
    void OnBtnResetPasswordByEmail();

    static void ResetWithMail(const std::string& acct, const std::string& email);

protected:
    void OnCreate() override;

    std::string m_plainAccount, m_encodedMobile, m_encodedEmail;
};

}  // namespace KVPublic::OlSdk::Plinth::UI

#pragma once
// KVPublic::OlSdk::Plinth::UI::RegisterPanelPhoneRegister2: step 2 of registration by phone (the new
// password), opened by step 1 for the account and the SMS code it checked, with the opener's flags. Its
// controls: "TextTips", "InputFieldPassword" with "ButtonViewPassword" (ButtonViewPassword), "ButtonTerms",
// "ButtonReg" and "ButtonRegAndBind".
//
// When created, both register buttons get OnClickButtonReg and the terms button OnClickButtonTerms (their
// earlier actions removed), and the view button is registered over the password input. Open(...) sets
// DialogRegist::mode to Level2, keeps the arguments, writes the tip "你正在注册帐号
// <color=#D93C2FFF>{0}</color> 请为你的帐号设置密码" (translated, the account in red) and shows "ButtonReg"
// without regAndBind, else "ButtonRegAndBind".
//
// - Terms: TermsPage() in the system browser: the account web site (the settings of DialogService, the
//   overseas one with OLConfig::IsOverseaVersion) and kTermsPath / kOverseasTermsPath; nothing without a
//   site.
// - Register: the trimmed password through RegistPasswordValidator ("w4001", "w4004"), then OLImplGS::SignUp
//   by phone (the account, the password, the SMS code). A refusal raises "d" and the code (a reply without a
//   usable code "n1001") and the step stays. Accepted with regAndBind: OLImplGS::BindOrlanToCurMoible, and
//   once bound every dialog closes and the management dialog opens with the bound notice
//   (RemindPanelSuccessfulBind) over it. Accepted without: the registration notice
//   (RemindPanelRegisterSuccessfullyMobile, with the login button when opened from the login dialog) opens
//   and this dialog closes. Answers that come after the panel is gone are dropped. Main thread only.
#include <string>

#include "accountui/ui/DialogRegist.h"
#include "accountui/ui/PanelBase.h"

namespace KVPublic::OlSdk::Plinth::UI {

class RegisterPanelPhoneRegister2 : public PanelBase {
public:
    static constexpr const char* kTermsPath = "/html/xieyi.html";
    static constexpr const char* kOverseasTermsPath = "/fenm/xieyi.html";

    void Open() override {
        PanelBase::Open();
        DialogRegist::mode = DialogRegist::Mode::Level2;
    }
    virtual void Open(const std::string& regAccount, const std::string& smsCode, bool regAndBind,
                      bool normalBack, bool isOpenedByDialogLogin);

    void OnClickButtonTerms();
    void OnClickButtonReg();
    // Empties the password input (the dialog's Close).
    void ClearPassword();

    // The service-terms page of the variant; "" with a warning when its site is not set.
    static std::string TermsPage();

protected:
    void OnCreate() override;

private:
    void OnSignUpMobileResponse();

    std::string m_regAccount, m_regPassword, m_smsCode;
    bool m_regAndBind = false, m_normalBack = true, m_isOpenedByDialogLogin = false;
};

}  // namespace KVPublic::OlSdk::Plinth::UI

/*
 * Takes the new password for a phone registration, sends the sign-up and chooses what the player
 * sees next. Open(...) stores the account, the SMS code and the flags; OnClickButtonReg() later
 * reads them, and an accepted reply leads to OnSignUpMobileResponse(). That method either binds
 * the new account to the current one or shows the success notice. The password sits in
 * m_regPassword only between the request and its accepted reply, so Open(...) has to come before a
 * click on either register button.
 */
#include "accountui/ui/RegisterPanelPhoneRegister2.h"

#include <optional>

#include "accounts/olsdk/OLConfig.h"
#include "accounts/plinth/OLImplGS.h"
#include "accounts/plinth/OrlanLogger.h"
#include "accounts/plinth/PasswordValidator.h"
#include "accountui/AccountTexts.h"
#include "accountui/ui/DialogControls.h"
#include "accountui/ui/DialogRemind.h"
#include "accountui/ui/DialogService.h"
#include "accountui/ui/OLUIManager.h"
#include "accountui/ui/RemindPanelRegisterSuccessfullyMobile.h"
#include "accountui/ui/RemindPanelSuccessfulBind.h"
#include "accountui/widgets/ButtonViewPassword.h"
#include "accountui/widgets/WidgetReply.h"
#include "engine/GameObject.h"
#include "engine/device/Device.h"
#include "engine/text/Text.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "framework/Secrets.h"

namespace KVPublic::OlSdk::Plinth::UI {

namespace {
constexpr const char* kTip = "你正在注册帐号  <color=#D93C2FFF>{0}</color> 请为你的帐号设置密码";
}

void RegisterPanelPhoneRegister2::OnCreate() {
    // The listeners hold a Ref instead of the bare this, and each one checks it before use, so a
    // click that outlives the panel does nothing.
    engine::Ref<RegisterPanelPhoneRegister2> self(this);
    auto* terms = ControlAt<engine::ui::Button>(Owner(), "ButtonTerms");
    terms->onClick.RemoveAllListeners();
    terms->onClick.AddListener([self] {
        if (auto* p = self.get()) p->OnClickButtonTerms();
    });
    // Both buttons share one handler; the difference between them is settled after the reply by
    // m_regAndBind, not by which one was pressed.
    for (const char* name : {"ButtonReg", "ButtonRegAndBind"}) {
        auto* button = ControlAt<engine::ui::Button>(Owner(), name);
        button->onClick.RemoveAllListeners();
        button->onClick.AddListener([self] {
            if (auto* p = self.get()) p->OnClickButtonReg();
        });
    }
    ControlAt<Common::ButtonViewPassword>(Owner(), "ButtonViewPassword")
        ->Reg(*ControlAt<engine::ui::InputField>(Owner(), "InputFieldPassword"));
}

void RegisterPanelPhoneRegister2::Open(const std::string& regAccount, const std::string& smsCode,
                                       bool regAndBind, bool normalBack, bool isOpenedByDialogLogin) {
    Open();
    m_regAndBind = regAndBind;
    m_normalBack = normalBack;
    m_isOpenedByDialogLogin = isOpenedByDialogLogin;
    m_regAccount = regAccount;
    m_smsCode = smsCode;
    ControlAt<engine::ui::Text>(Owner(), "TextTips")
        ->SetText(AccountTexts::Format(AccountTexts::GetLan(kTip), regAccount));
    // Exactly one of the two buttons is active: with regAndBind true, ButtonReg is hidden and
    // ButtonRegAndBind shown.
    ControlAt<engine::ui::Button>(Owner(), "ButtonReg")->Owner().SetActive(!regAndBind);
    ControlAt<engine::ui::Button>(Owner(), "ButtonRegAndBind")->Owner().SetActive(regAndBind);
}

std::string RegisterPanelPhoneRegister2::TermsPage() {
    const char* setting =
        OLConfig::IsOverseaVersion ? DialogService::kOverseasSiteSetting : DialogService::kSiteSetting;
    std::optional<std::string> site = VAvivozozo::Secrets::Find(setting);
    // A setting that is absent and one that is present but empty are treated alike; the caller
    // takes the empty result as nothing to open.
    if (!site || site->empty()) {
        OrlanLogger::Warn(std::string("The account web site is not set (") + setting +
                          "): the service terms cannot be shown");
        return {};
    }
    // Plain joining with no separator: both paths begin with a slash, so the configured site
    // should not end with one.
    return *site + (OLConfig::IsOverseaVersion ? kOverseasTermsPath : kTermsPath);
}

void RegisterPanelPhoneRegister2::OnClickButtonTerms() {
    const std::string page = TermsPage();
    if (!page.empty()) engine::OpenURL(page);
}

void RegisterPanelPhoneRegister2::ClearPassword() {
    // Looks the input up leniently, so clearing is a no-op when the object or its InputField is
    // missing.
    if (engine::GameObject* o = Owner().Find("InputFieldPassword"))
        if (auto* input = o->GetComponent<engine::ui::InputField>()) input->Text("");
}

void RegisterPanelPhoneRegister2::OnClickButtonReg() {
    // Trimmed once here, so the validator, the sign-up and the later bind or login all use the
    // same string; " abc " is handled as "abc".
    const std::string password(
        engine::text::Trim(ControlAt<engine::ui::InputField>(Owner(), "InputFieldPassword")->Text()));
    if (!PasswordValidatorBuilder::Build<RegistPasswordValidator>()->Validate(password)) return;
    // Kept for OnSignUpMobileResponse(), because the reply callback carries only the Ref to the
    // panel.
    m_regPassword = password;
    engine::Ref<RegisterPanelPhoneRegister2> self(this);
    OLImplGS::SignUp(true, m_regAccount, password, "", "", "", m_smsCode,
                     [self](const std::shared_ptr<IOLResult>& result) {
                         RegisterPanelPhoneRegister2* p = self.get();
                         // The panel test comes first: a reply without a living panel, or with no
                         // result object, ends here and changes nothing.
                         if (!p || !result) return;
                         if (Common::AcceptedReply(*result)) p->OnSignUpMobileResponse();
                     });
}

void RegisterPanelPhoneRegister2::OnSignUpMobileResponse() {
    const std::string account = m_regAccount;
    std::string password;
    // Swapping moves the password into the local and leaves the member empty, whichever branch
    // follows.
    password.swap(m_regPassword);
    if (m_regAndBind) {
        // The callback captures a copy of the account and nothing of the panel, since
        // CloseAllDialog() inside it closes the registration dialog too. Closing comes first,
        // otherwise it would also take down the two dialogs opened after it.
        OLImplGS::BindOrlanToCurMoible(account, password, [account](const std::shared_ptr<IBindResult>&) {
            OLUIManager::CloseAllDialog();
            OLUIManager::OpenManageDialogDefault();
            OLUIManager::OpenDialog<DialogRemind>()->GetPanel<RemindPanelSuccessfulBind>()->Open(account);
        });
        return;
    }
    // The notice receives its password and login flag before the registration dialog is closed.
    OLUIManager::OpenDialog<DialogRemind>()->GetPanel<RemindPanelRegisterSuccessfullyMobile>()->Open(
        account, password, m_isOpenedByDialogLogin);
    OLUIManager::CloseDialog<DialogRegist>();
}

}  // namespace KVPublic::OlSdk::Plinth::UI

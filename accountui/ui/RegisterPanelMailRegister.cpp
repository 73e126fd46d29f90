/*
 * Takes an address and a password for a new mail account, checks both locally and asks the service
 * about the address. A click on the next button runs RegisterByMail, and the reply goes to
 * OnCheckAcctStateResponse, which picks the following dialog from the code. Nothing is registered
 * here: a free address and its password are handed to RegisterPanelMailRegister2. The two static
 * checks keep no state and also serve the overseas mail panel.
 */
#include "accountui/ui/RegisterPanelMailRegister.h"

#include "accounts/olsdk/OLConfig.h"
#include "accounts/plinth/OLImplGS.h"
#include "accounts/plinth/PasswordValidator.h"
#include "accounts/plinth/Utilities.h"
#include "accountui/ui/DialogControls.h"
#include "accountui/ui/DialogLoginAndBind.h"
#include "accountui/ui/DialogResendMail.h"
#include "accountui/ui/OLUIManager.h"
#include "accountui/ui/RegisterPanelMailRegister2.h"
#include "accountui/widgets/ButtonViewPassword.h"
#include "accountui/widgets/WidgetReply.h"
#include "accountui/widgets/WidgetTexts.h"
#include "engine/Errors.h"
#include "engine/GameObject.h"
#include "engine/text/Text.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"

namespace KVPublic::OlSdk::Plinth::UI {

engine::ui::InputField* RegisterPanelMailRegister::Input(const char* name) const {
    return ControlAt<engine::ui::InputField>(Owner(), name);
}

// Stops at the first failed check, the address before the password. It does not trim, so callers
// pass trimmed text: an input of spaces only arrives as "" and raises "w2001".
bool RegisterPanelMailRegister::ValidateNewAccount(const std::string& account, const std::string& password) {
    if (account.empty()) {
        OLImplGS::OccurError("w2001");
        return false;
    }
    if (Utilities::FindAccountType(account) != OrlanAccountType::EMail) {
        OLImplGS::OccurError("w2002");
        return false;
    }
    return PasswordValidatorBuilder::Build<RegistPasswordValidator>()->Validate(password);
}

bool RegisterPanelMailRegister::RefuseMakerMail(const std::string& account) {
    const std::string suffix = OLImplGS::MakerMailSuffix();
    // Every string ends with "", so without the empty test an unset suffix would refuse every
    // address.
    if (suffix.empty() || !std::string_view(account).ends_with(suffix)) return false;
    OLImplGS::OccurError("w2005");
    return true;
}

void RegisterPanelMailRegister::Open() {
    PanelBase::Open();
    if (!m_setUp) SetUp();
    if (engine::GameObject* noMail = Owner().Find("ButtonNoGetMail"))
        noMail->SetActive(!OLConfig::IsOverseaVersion);
    DialogRegist::mode = DialogRegist::Mode::Level2;
}

void RegisterPanelMailRegister::Open(const std::string& acct, bool regAndBind, bool normalBack,
                                     bool isOpenedByDialogLogin) {
    Open();
    Input("InputFieldMailBox")->Text(acct);
    Input("InputFieldPassword1")->Text("");
    m_regAndBind = regAndBind;
    m_normalBack = normalBack;
    m_isOpenedByDialogLogin = isOpenedByDialogLogin;
}

void RegisterPanelMailRegister::Close(bool clearInput) {
    // Calls the inherited Close without arguments, which the using declaration in the class keeps
    // visible beside this overload.
    Close();
    if (!clearInput) return;
    EmptyInputs(Owner(), {"InputFieldMailBox", "InputFieldPassword1"});
}

void RegisterPanelMailRegister::SetUp() {
    // Keeps later opens from coming back here. ButtonNoGetMail keeps its earlier listeners, so a
    // second run would make one click open the resend dialog twice.
    m_setUp = true;
    engine::GameObject* view = Owner().Find("ButtonViewPassword1");
    if (auto* viewPassword = view ? view->GetComponent<Common::ButtonViewPassword>() : nullptr)
        viewPassword->Reg(*Input("InputFieldPassword1"));
    // The listeners hold the panel weakly and do nothing once get() returns null.
    engine::Ref<RegisterPanelMailRegister> self(this);
    ControlAt<engine::ui::Button>(Owner(), "ButtonNoGetMail")->onClick.AddListener([self] {
        if (RegisterPanelMailRegister* p = self.get())
            OLUIManager::GetDialog<DialogResendMail>()->Open(p->Input("InputFieldMailBox")->Text());
    });
    engine::ui::Button* next = ControlAt<engine::ui::Button>(Owner(), "ButtonNext");
    next->onClick.RemoveAllListeners();
    next->onClick.AddListener([self] {
        if (RegisterPanelMailRegister* p = self.get()) p->RegisterByMail();
    });
}

void RegisterPanelMailRegister::RegisterByMail() {
    const std::string account(engine::text::Trim(Input("InputFieldMailBox")->Text()));
    const std::string password(engine::text::Trim(Input("InputFieldPassword1")->Text()));
    // RefuseMakerMail runs only after the general checks pass, so a malformed address does not
    // also raise "w2005".
    if (!ValidateNewAccount(account, password) || RefuseMakerMail(account)) return;
    engine::Ref<RegisterPanelMailRegister> self(this);
    // The address and password are captured by value: the player may edit the inputs while the
    // request runs, and the reply must apply to what was checked.
    OLImplGS::CheckAccountState(account, [self, account, password](const std::shared_ptr<IOLResult>& result) {
        RegisterPanelMailRegister* p = self.get();
        if (!p) return;
        std::optional<Common::WidgetReply> reply = Common::ReadReply(*result);
        if (!reply) return;
        p->OnCheckAcctStateResponse(account, password, *reply->code, reply->Integer("isactive") != 0);
    });
}

void RegisterPanelMailRegister::OnCheckAcctStateResponse(const std::string& account,
                                                         const std::string& password, int64_t code,
                                                         bool active) {
    // Must come before the test for non-zero codes: 10300 is the wanted answer here and would
    // otherwise be raised as "d10300".
    if (code == 10300) {
        OLUIManager::GetDialog<DialogRegist>()->Open(true, false, false);
        OLUIManager::GetDialog<DialogRegist>()->GetPanel<RegisterPanelMailRegister2>()->Open(
            account, password, false, false, false);
        return;
    }
    if (code != 0) {
        OLImplGS::OccurError("d" + std::to_string(code));
        return;
    }
    // Code 0 means the address already has an account, so both remaining paths lead to an existing
    // account instead of step 2.
    if (active) {
        OLUIManager::GetDialog<DialogLoginAndBind>()->Open(account);
        return;
    }
    OLUIManager::GetDialog<DialogResendMail>()->Open(account);
    Common::Toast("该邮箱帐号未激活");
}

}  // namespace KVPublic::OlSdk::Plinth::UI

/*
 * Runs the login form: checks what was typed and sends the login request, or leads on to password
 * reset and registration. The base attaches the button listeners in Open and removes them in
 * Close, while the derived controllers supply the account check and the reset step. A controller
 * has to be owned by a shared_ptr before Open, because the listeners take their weak reference
 * from it. The account is checked before the password, so a bad account ends the attempt first.
 */
#include "accountui/ui/LoginBase.h"

#include <string>

#include "accounts/olsdk/OLConfig.h"
#include "accounts/plinth/AccountValidator.h"
#include "accounts/plinth/OLImplGS.h"
#include "accounts/plinth/OrlanLogger.h"
#include "accounts/plinth/PasswordValidator.h"
#include "accounts/plinth/Utilities.h"
#include "accountui/UiUtils.h"
#include "accountui/ui/DialogLogin.h"
#include "accountui/ui/DialogRegist.h"
#include "accountui/ui/DialogResetPassword.h"
#include "accountui/ui/OLUIManager.h"
#include "accountui/ui/RegisterPanelPhoneRegister.h"
#include "accountui/ui/ResetPasswordPanelInputAccount.h"
#include "accountui/widgets/AccountPlaceHolder.h"
#include "engine/text/Text.h"

namespace KVPublic::OlSdk::Plinth::UI {

namespace {

// A missing input reads as an empty string, so the validators see it as a blank one.
std::string TrimmedText(const engine::Ref<engine::ui::InputField>& input) {
    engine::ui::InputField* f = input.get();
    return f ? std::string(engine::text::Trim(f->Text())) : std::string();
}

}  // namespace

LoginBase::LoginBase(const Controls& c)
    : inputAcct(c.inputAcct),
      inputPwd(c.inputPwd),
      btnLogin(c.btnLogin),
      btnFindPwd(c.btnFindPwd),
      btnRegister(c.btnRegister),
      btnClose(c.btnClose) {
    // Each row points at this object's own Ref member, which holds because the class can't be
    // copied. Login and reset are virtual, so their rows reach the derived overrides. Nothing is
    // attached yet: weak_from_this is still empty during construction.
    m_attached = {{&btnLogin, &LoginBase::OnBtnLoginClick, {}},
                  {&btnFindPwd, &LoginBase::OnBtnResetPwdClick, {}},
                  {&btnRegister, &LoginBase::OnBtnRegistClick, {}},
                  {&btnClose, &LoginBase::OnBtnCloseClick, {}}};
    for (engine::ui::Button* b : {c.btnClose, c.btnFindPwd, c.btnRegister})
        if (b) b->Owner().SetActive(!OLConfig::IsReviewVersion);
}

void LoginBase::Open() {
    std::weak_ptr<LoginBase> self = weak_from_this();
    for (Attached& a : m_attached) {
        engine::ui::Button* button = a.button->get();
        // A token marks the row as attached; without this test a second Open would make one click
        // send two logins.
        if (!button || a.token) continue;
        a.token = button->onClick.AddListener([self, handler = a.handler] {
            if (auto controller = self.lock()) ((*controller).*handler)();
        });
    }
}

// Removes by token just what Open added, so other listeners on these buttons stay. Tokens are
// cleared even when the button is gone.
void LoginBase::Close() {
    for (Attached& a : m_attached) {
        if (engine::ui::Button* button = a.button->get(); button && a.token)
            button->onClick.RemoveListener(*a.token);
        a.token.reset();
    }
    if (engine::ui::InputField* f = inputAcct.get()) f->Text("");
    if (engine::ui::InputField* f = inputPwd.get()) f->Text("");
}

std::string LoginBase::Account() const {
    return TrimmedText(inputAcct);
}

std::string LoginBase::Password() const {
    return TrimmedText(inputPwd);
}

void LoginBase::SetPlaceholder(const std::string& text) {
    if (engine::ui::Text* label = UiUtils::GetPlaceHolderComponent(inputAcct.get())) label->SetText(text);
}

// Checks the password alone; the caller must have validated the account.
void LoginBase::LogIn(const std::string& account, const std::string& password) {
    if (!PasswordValidatorBuilder::Build<LoginPasswordValidator>()->Validate(password)) return;
    OLImplGS::LogInWithOrlan(account, password);
}

void LoginBase::OnBtnRegistClick() {
    DialogRegist* dialog = OLUIManager::GetDialog<DialogRegist>();
    dialog->Open();
    dialog->GetPanel<RegisterPanelPhoneRegister>()->Open("", "", false, true, true);
}

void LoginBase::OnBtnCloseClick() {
    OLUIManager::CloseDialog<DialogLogin>();
}

// ---- Mainland

LoginCn::LoginCn(const Controls& controls)
    : LoginBase(controls), inputAccount(std::make_unique<Common::InputAccount>(controls.inputAcct, "")) {}

void LoginCn::Open() {
    LoginBase::Open();
    SetPlaceholder(PlaceHolder::AccountPlaceHolderCN().GetAccountContent());
}

void LoginCn::OnBtnLoginClick() {
    const std::string account = Account();
    const std::string password = Password();
    if (!AccountValidatorBuilder::Build<AccountValidatorCN>()->Validate(account)) return;
    LogIn(account, password);
}

void LoginCn::OnBtnResetPwdClick() {
    OLUIManager::OpenDialog<DialogResetPassword>()->GetPanel<ResetPasswordPanelInputAccount>()->Open();
}

// ---- Overseas

LoginTw::LoginTw(const Controls& controls, engine::ui::Dropdown* dropdown)
    : LoginBase(controls), ddDropdown(dropdown) {}

void LoginTw::Open() {
    LoginBase::Open();
    SetPlaceholder(PlaceHolder::AccountPlaceHolder_TW().GetAccountContent());
    // Built here and not in the constructor, so the click handlers allow for a null inputAccount.
    inputAccount = std::make_unique<Common::InputAccount>(inputAcct.get(), ddDropdown.get(), "", "",
                                                          Common::InputAccountMode::AccountMode);
}

void LoginTw::OnBtnLoginClick() {
    const std::string account = Account();
    const std::string password = Password();
    auto validator = AccountValidatorBuilder::Build<AccountValidatorTW>();
    engine::ui::Dropdown* dd = ddDropdown.get();
    const bool withCode = dd && dd->Owner().ActiveInHierarchy();
    const std::string caption = withCode && dd->captionText ? dd->captionText->GetText() : std::string();
    // The validator sees the text as typed, but the request takes the combined form: "912345678"
    // under +886 is checked as it stands and sent as "0886912345678".
    if (!(withCode ? validator->Validate(caption, account) : validator->Validate(account))) return;
    // Checked here and not through LogIn, so that the log line is written just for attempts that
    // pass both checks.
    if (!PasswordValidatorBuilder::Build<LoginPasswordValidator>()->Validate(password)) return;
    OrlanLogger::Log("Login account: " + Utilities::EncodeOrlanAccount(account));
    OLImplGS::LogInWithOrlan(inputAccount ? inputAccount->GetAccount() : account, password);
}

void LoginTw::OnBtnResetPwdClick() {
    auto* step = OLUIManager::OpenDialog<DialogResetPassword>()->GetPanel<ResetPasswordPanelInputAccount>();
    // The step takes either a whole account as third argument or an area code and number as the
    // last two. Without a mobile number the first form is used, with the typed text if
    // inputAccount is null.
    if (!inputAccount || inputAccount->GetMobile().empty())
        step->Open("", "", inputAccount ? inputAccount->GetAccount() : Account());
    else
        step->Open("", inputAccount->GetAreaCode(true), inputAccount->GetMobile());
}

}  // namespace KVPublic::OlSdk::Plinth::UI

/*
 * Runs the dialog in which a player signs in to another account. The constructor wires the
 * buttons, Open refreshes what depends on configuration and region, and Close empties the inputs.
 * A confirm click goes to the regional class, which validates the account its own way and passes
 * it to the shared Switch; that checks the password and sends the request. Button actions reach
 * the controller through a weak token, so clicks after its destruction do nothing.
 */
#include "accountui/ui/ChangeAccountBase.h"

#include <functional>

#include "accounts/olsdk/OLConfig.h"
#include "accounts/plinth/AccountValidator.h"
#include "accounts/plinth/OLImplGS.h"
#include "accounts/plinth/PasswordValidator.h"
#include "accountui/UiUtils.h"
#include "accountui/ui/DialogChangeAccount.h"
#include "accountui/ui/DialogRegist.h"
#include "accountui/ui/DialogResetPassword.h"
#include "accountui/ui/OLUIManager.h"
#include "accountui/ui/RegisterPanelPhoneRegister.h"
#include "accountui/ui/ResetPasswordPanelInputAccount.h"
#include "accountui/widgets/AccountPlaceHolder.h"
#include "engine/GameObject.h"
#include "engine/text/Text.h"
#include "engine/ui/Text.h"

namespace KVPublic::OlSdk::Plinth::UI {

namespace {

// Replaces every action of `button` (the template's too) by `action`, which runs while the controller lives.
void Attach(engine::ui::Button* button, const std::weak_ptr<ChangeAccountBase*>& self,
            void (*action)(ChangeAccountBase&)) {
    if (!button) return;
    button->onClick.RemoveAllListeners();
    // The action is a plain function pointer, so the lambdas given to Attach cannot capture
    // anything and must take all they need from the controller passed in.
    button->onClick.AddListener([self, action] {
        if (auto alive = self.lock()) action(**alive);
    });
}

std::string TrimmedText(const engine::Ref<engine::ui::InputField>& input) {
    return input ? std::string(engine::text::Trim(input->Text())) : std::string();
}

}  // namespace

ChangeAccountBase::ChangeAccountBase(const Controls& c)
    : ifAccount(c.ifAccount),
      ifPassword(c.ifPassword),
      btnConfirm(c.btnConfirm),
      btnFindPassword(c.btnFindPassword),
      btnRegAccount(c.btnRegAccount),
      btnBack(c.btnBack),
      btnClose(c.btnClose) {
    // Each clear button is registered only when its input exists too, since Reg takes the input by
    // dereferencing it.
    if (c.btnEmptyAccount && c.ifAccount) c.btnEmptyAccount->Reg(*c.ifAccount);
    if (c.btnEmptyPassword && c.ifPassword) c.btnEmptyPassword->Reg(*c.ifPassword);
    const std::weak_ptr<ChangeAccountBase*> self = m_self;
    const auto close = [](ChangeAccountBase&) { OLUIManager::CloseDialog<DialogChangeAccount>(); };
    Attach(c.btnBack, self, close);
    Attach(c.btnClose, self, close);
    // The handler is looked up at the click, when the object is complete, so the regional override
    // runs although the base constructor attaches it.
    Attach(c.btnConfirm, self, [](ChangeAccountBase& b) { b.OnBtnConfirmClick(); });
    Attach(c.btnFindPassword, self, [](ChangeAccountBase& b) { b.OnBtnFindPasswordClick(); });
    Attach(c.btnRegAccount, self, [](ChangeAccountBase& b) { b.OnBtnRegAccountClick(); });
}

void ChangeAccountBase::Open() {
    // Written on every Open in both directions, so the button comes back if the review setting is
    // off at a later opening.
    if (btnFindPassword) btnFindPassword->Owner().SetActive(!OLConfig::IsReviewVersion);
    // The text comes from the regional class, so it is set here and not in the base constructor,
    // where the override could not yet be reached.
    if (engine::ui::Text* placeholder = UiUtils::GetPlaceHolderComponent(ifAccount.get()))
        placeholder->SetText(PlaceholderText());
}

void ChangeAccountBase::Close() {
    if (ifAccount) ifAccount->Text("");
    if (ifPassword) ifPassword->Text("");
}

void ChangeAccountBase::OnBtnRegAccountClick() {
    OLUIManager::OpenDialog<DialogRegist>()->GetPanel<RegisterPanelPhoneRegister>()->Open("", "", false, true,
                                                                                          false);
}

std::string ChangeAccountBase::Account() const {
    return TrimmedText(ifAccount);
}

std::string ChangeAccountBase::Password() const {
    return TrimmedText(ifPassword);
}

void ChangeAccountBase::Switch(const std::string& account) {
    const std::string password = Password();
    // A refused password stops here and no request is sent. The account has already been validated
    // by the regional caller and is not checked again.
    if (!PasswordValidatorBuilder::Build<LoginPasswordValidator>()->Validate(password)) return;
    // The callback captures nothing of the controller, so it can still close the dialogs if the
    // controller is gone by then.
    OLImplGS::RequestSwitchAccount(
        account, password, [](const std::shared_ptr<IConversionResult>&) { OLUIManager::CloseAllDialog(); });
}

void ChangeAccountCN::OnBtnConfirmClick() {
    const std::string account = Account();
    if (!AccountValidatorBuilder::Build<AccountValidatorCN>()->Validate(account)) return;
    Switch(account);
}

void ChangeAccountCN::OnBtnFindPasswordClick() {
    OLUIManager::OpenDialog<DialogResetPassword>()->GetPanel<ResetPasswordPanelInputAccount>()->Open();
}

std::string ChangeAccountCN::PlaceholderText() const {
    return PlaceHolder::AccountPlaceHolderFactory::Build<PlaceHolder::AccountPlaceHolderCN>()
        ->GetAccountContent();
}

// The dropdown is kept separately as well, because the confirm step reads its visibility and
// caption directly.
ChangeAccountTW::ChangeAccountTW(const Controls& controls, engine::ui::Dropdown* ddAreaCode)
    : ChangeAccountBase(controls),
      m_ddAreaCode(ddAreaCode),
      m_inputAccount(controls.ifAccount, ddAreaCode, "", "", Common::InputAccountMode::AccountMode) {}

void ChangeAccountTW::OnBtnConfirmClick() {
    const std::string account = Account();
    auto validator = AccountValidatorBuilder::Build<AccountValidatorTW>();
    engine::ui::Dropdown* dropdown = m_ddAreaCode.get();
    // Visibility counts the parents too: a dropdown that is active itself but sits under a hidden
    // object is treated as not shown.
    const bool shown = dropdown && dropdown->Owner().ActiveInHierarchy();
    // With a visible dropdown the typed text is checked together with the caption, for example
    // "+886" and the number. With no dropdown, a hidden one or one without a caption, the text is
    // checked alone as a complete account.
    const bool valid = shown && dropdown->captionText
                           ? validator->Validate(dropdown->captionText->GetText(), account)
                           : validator->Validate(account);
    if (!valid) return;
    // What is sent is the account composed by the input helper, not the raw text that was
    // validated above.
    Switch(m_inputAccount.GetAccount());
}

void ChangeAccountTW::OnBtnFindPasswordClick() {
    auto* step = OLUIManager::OpenDialog<DialogResetPassword>()->GetPanel<ResetPasswordPanelInputAccount>();
    // The mobile decides how the reset step is filled. If there is none, the whole account goes in
    // as the last argument with an empty area code; otherwise the area code and the number are
    // passed separately.
    const std::string mobile = m_inputAccount.GetMobile();
    if (mobile.empty())
        step->Open("", "", m_inputAccount.GetAccount());
    else
        step->Open("", m_inputAccount.GetAreaCode(true), mobile);
}

std::string ChangeAccountTW::PlaceholderText() const {
    return PlaceHolder::AccountPlaceHolderFactory::Build<PlaceHolder::AccountPlaceHolder_TW>()
        ->GetAccountContent();
}

}  // namespace KVPublic::OlSdk::Plinth::UI

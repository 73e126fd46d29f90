/*
 * Lets the user type the password for an account handed to Open and sends both as a bind request.
 * Open has to come before the bind or reset button is pressed, since it fills the account that
 * both read. Construction takes over the buttons at once, and clicks reach the controller through
 * a shared cell that holds its pointer. The answer goes to a static function, so it needs no
 * controller.
 */
#include "accountui/ui/LoginAndBindBase.h"

#include "accounts/plinth/IResult.h"
#include "accounts/plinth/OLImplGS.h"
#include "accounts/plinth/OrlanLogger.h"
#include "accounts/plinth/PasswordValidator.h"
#include "accounts/plinth/TaiwanAreaCodeFacade.h"
#include "accounts/plinth/Utilities.h"
#include "accountui/ui/DialogLoginAndBind.h"
#include "accountui/ui/DialogRemind.h"
#include "accountui/ui/DialogResetPassword.h"
#include "accountui/ui/OLUIManager.h"
#include "accountui/ui/RemindPanelSuccessfulBind.h"
#include "accountui/ui/ResetPasswordPanelInputAccount.h"
#include "accountui/widgets/InputAccount.h"
#include "engine/GameObject.h"
#include "engine/text/Text.h"
#include "engine/ui/RectTransform.h"

namespace KVPublic::OlSdk::Plinth::UI {

namespace {

// The listener locks the cell with the controller's pointer, so a click after the controller is
// destroyed does nothing. The action is a plain function pointer: lambdas passed in can't capture
// and get the controller as their argument.
void Attach(engine::ui::Button* button, const std::weak_ptr<LoginAndBindBase*>& self,
            void (*action)(LoginAndBindBase&)) {
    if (!button) return;
    button->onClick.RemoveAllListeners();
    button->onClick.AddListener([self, action] {
        if (auto alive = self.lock()) action(**alive);
    });
}

void Show(const engine::Ref<engine::ui::Text>& label, const std::string& text) {
    if (engine::ui::Text* l = label.get()) {
        l->SetText(text);
        l->Owner().SetActive(!text.empty());
    }
}

}  // namespace

LoginAndBindBase::LoginAndBindBase(const Controls& c)
    : areaCode(c.areaCode),
      mobile(c.mobile),
      ifPassword(c.ifPassword),
      btnLoginAndBind(c.btnLoginAndBind),
      btnFindPassword(c.btnFindPassword),
      btnBack(c.btnBack),
      btnClose(c.btnClose) {
    if (c.btnEmptyPwd && c.ifPassword) c.btnEmptyPwd->Reg(*c.ifPassword);
    // m_self is set by its member initialiser before this body runs, so the listeners can already
    // take it.
    const std::weak_ptr<LoginAndBindBase*> self = m_self;
    const auto close = [](LoginAndBindBase&) { OLUIManager::CloseDialog<DialogLoginAndBind>(); };
    Attach(c.btnBack, self, close);
    Attach(c.btnClose, self, close);
    Attach(c.btnLoginAndBind, self, [](LoginAndBindBase& b) { b.OnBtnLoginAndBindClick(); });
    Attach(c.btnFindPassword, self, [](LoginAndBindBase& b) { b.OnBtnFindPasswordClick(); });
}

void LoginAndBindBase::Open(const std::string& code, const std::string& number) {
    Show(areaCode, code);
    Show(mobile, number);
    if (engine::ui::Text* l = mobile.get())
        if (auto* rect = l->Owner().GetComponent<engine::ui::RectTransform>())
            rect->SizeDelta({code.empty() ? kWideWidth : kNarrowWidth, kHeight});
}

// The listeners stay on the buttons and account keeps its value.
void LoginAndBindBase::Close() {
    if (ifPassword) ifPassword->Text("");
    if (areaCode) areaCode->Owner().SetActive(false);
    if (mobile) mobile->Owner().SetActive(false);
}

// The order matters: closing everything after the two opens would take the management dialog and
// the notice away again.
void LoginAndBindBase::OnBindOrlanToCurMobileResponse(const std::string& account) {
    OLUIManager::CloseAllDialog();
    OLUIManager::OpenManageDialogDefault();
    OLUIManager::OpenDialog<DialogRemind>()->GetPanel<RemindPanelSuccessfulBind>()->Open(account);
}

void LoginAndBindTW::Open(const std::string& code, const std::string& number) {
    // Settles visibility and width from the raw code; the area-code text it sets is replaced
    // below.
    LoginAndBindBase::Open(code, number);
    if (code.empty()) {
        account = number;
        areaCodeNumber.clear();
        return;
    }
    const std::string digits = TaiwanAreaCodeFacade::TryGetAreaCode(code).value_or("");
    Show(areaCode, "+" + digits);
    Show(mobile, number);
    areaCodeNumber = digits == "86" ? std::string() : Common::InputAccount::PadAreaCode(digits);
    account = areaCodeNumber + number;
}

void LoginAndBindTW::OnBtnLoginAndBindClick() {
    const std::string password =
        ifPassword ? std::string(engine::text::Trim(ifPassword->Text())) : std::string();
    if (!PasswordValidatorBuilder::Build<LoginPasswordValidator>()->Validate(password)) return;
    OrlanLogger::Log("loginAndBind: " + Utilities::EncodeOrlanAccount(account));
    // The account is copied into the callback, so the notice names the one that was sent even if
    // Open has changed the member since.
    OLImplGS::BindOrlanToCurMoible(account, password, [bound = account](const std::shared_ptr<IBindResult>&) {
        OnBindOrlanToCurMobileResponse(bound);
    });
}

// The area code goes as "" because account already has any padded digits in front of the number.
void LoginAndBindTW::OnBtnFindPasswordClick() {
    OLUIManager::OpenDialog<DialogResetPassword>()->GetPanel<ResetPasswordPanelInputAccount>()->Open(account,
                                                                                                     "", "");
}

}  // namespace KVPublic::OlSdk::Plinth::UI

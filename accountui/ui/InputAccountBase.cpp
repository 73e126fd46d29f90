/*
 * Runs the account step of the password reset: it reads the typed account, asks which ways of
 * resetting it has, and opens the step the reply calls for. The base class holds the common path,
 * from filling the field through Request to the branches on the reply. The mainland and overseas
 * subclasses supply the checks behind the next button and the values for the phone step. They must
 * set account before calling Request, since the request sends it and the reply handler reads it
 * again.
 */
#include "accountui/ui/InputAccountBase.h"

#include "accounts/plinth/OLImplGS.h"
#include "accounts/plinth/TaiwanAreaCodeFacade.h"
#include "accounts/plinth/Utilities.h"
#include "accountui/AccountTexts.h"
#include "accountui/UiUtils.h"
#include "accountui/ui/DialogRemind.h"
#include "accountui/ui/DialogResetPassword.h"
#include "accountui/ui/OLUIManager.h"
#include "accountui/ui/RemindPanelFindPassword.h"
#include "accountui/ui/ResetPasswordPhoneNumber.h"
#include "accountui/ui/ResetPasswordSelectMode.h"
#include "accountui/widgets/AccountPlaceHolder.h"
#include "accountui/widgets/WidgetReply.h"
#include "engine/GameObject.h"
#include "engine/text/Text.h"
#include "engine/ui/Text.h"

namespace KVPublic::OlSdk::Plinth::UI {

namespace {

// Returns void so that a failed check can show its message and leave in one return statement.
void Toast(std::string_view key) {
    OLDialogBehavior::PopMsg(AccountTexts::GetLan(key));
}

}  // namespace

InputAccountBase::InputAccountBase(const std::string& defaultAccount, const Controls& c)
    : defalutAccount(defaultAccount),
      ifAccount(c.ifAccount),
      btnNext(c.btnNext),
      panelCaptcha(c.panelCaptcha) {
    // Controls may be null. The ones kept are held as Refs and tested again at each use, since a
    // widget can go before the controller does.
    if (c.btnEmptyAccount && c.ifAccount) c.btnEmptyAccount->Reg(*c.ifAccount);
    if (!c.btnNext) return;
    // The button is reused by each new controller. Clearing it also drops the listener of a
    // predecessor that is still alive, which the weak pointer alone would not silence.
    c.btnNext->onClick.RemoveAllListeners();
    // No shared_ptr owns the controller, so m_self, a shared cell holding this, stands for its
    // lifetime: the cell goes with the controller and lock() then fails. Locking keeps the cell
    // alive, not the controller.
    c.btnNext->onClick.AddListener([self = std::weak_ptr<InputAccountBase*>(m_self)] {
        if (auto alive = self.lock()) (*alive)->OnBtnNextClick();
    });
}

// The base ignores both arguments; the overseas form needs them. The account is shown masked, and
// IsMaskedDefault later recognises that text by masking the default again.
void InputAccountBase::Open(const std::string&, const std::string&) {
    if (engine::ui::InputField* field = ifAccount.get())
        field->Text(defalutAccount.empty() ? std::string() : Utilities::EncodeOrlanAccount(defalutAccount));
}

void InputAccountBase::Close() {
    if (Common::PanelCaptcha* captcha = panelCaptcha.get()) captcha->Close();
    if (engine::ui::InputField* field = ifAccount.get()) field->Text("");
}

std::string InputAccountBase::Text() const {
    engine::ui::InputField* field = ifAccount.get();
    return field ? std::string(engine::text::Trim(field->Text())) : std::string();
}

std::string InputAccountBase::ImgCode() const {
    Common::PanelCaptcha* captcha = panelCaptcha.get();
    return captcha ? captcha->InputImgCode() : std::string();
}

bool InputAccountBase::CaptchaLacksCode(const std::string& vcode) const {
    Common::PanelCaptcha* captcha = panelCaptcha.get();
    // The code is demanded just while the captcha is active on screen. With a hidden or absent
    // one, an empty code passes.
    return captcha && captcha->Owner().ActiveInHierarchy() && vcode.empty();
}

bool InputAccountBase::IsMaskedDefault(const std::string& text) const {
    // The mask is not undone but applied again and compared. Changing a single character therefore
    // makes the field count as a newly typed account, and without a default nothing matches.
    return !defalutAccount.empty() && Utilities::EncodeOrlanAccount(defalutAccount) == text;
}

void InputAccountBase::Request(const std::string& vcode) {
    Common::PanelCaptcha* captcha = panelCaptcha.get();
    // The key names the captcha that the typed code answers, so the two travel together. Without a
    // captcha both are empty.
    const std::string vkey = captcha ? captcha->ImgCodeKey() : std::string();
    OLImplGS::RequestResettingMethod(
        account, vkey, vcode,
        [self = std::weak_ptr<InputAccountBase*>(m_self)](const std::shared_ptr<IOLResult>& r) {
            if (auto alive = self.lock()) (*alive)->OnRequestResettingMethodReceived(*r);
        });
}

// Opening the reset dialog anew builds a new controller for the account step and lets this one go: what the
// next step needs is read first, and nothing of this object is touched after it.
void InputAccountBase::OnRequestResettingMethodReceived(const IOLResult& result) {
    const std::optional<Common::WidgetReply> reply = Common::ReadReply(result);
    // ReadReply yields nothing when there is no usable code, which is what allows code to be
    // dereferenced below.
    if (!reply) return;
    const std::string phone = reply->Text("phone"), email = reply->Text("email");
    // Has to come before the general refusal: 10360 is not 0 either and would otherwise be raised
    // as an ordinary error.
    if (*reply->code == 10360) {
        OLDialogBehavior::PopMsg(
            AccountTexts::Format(AccountTexts::GetLan("请使用7315邮箱帐号{0}找回"), email));
        return;
    }
    if (*reply->code != 0) {
        if (Common::PanelCaptcha* captcha = panelCaptcha.get()) captcha->SetImgCode(reply->data);
        OLImplGS::OccurError(reply->Refusal());
        return;
    }
    // Copied because account goes with this controller when OpenDialog rebuilds the account step,
    // yet the choice step is opened after that.
    const std::string acct = account;
    if (!phone.empty() && !email.empty()) {
        OLUIManager::OpenDialog<DialogResetPassword>()->GetPanel<ResetPasswordSelectMode>()->Open(acct, phone,
                                                                                                  email);
    } else if (!email.empty()) {
        ResetPasswordSelectMode::ResetWithMail(acct, email);
    } else if (!phone.empty()) {
        // Read into a local first. Written as arguments of the Open call below, it would run after
        // OpenDialog, when this controller may be gone.
        const PhoneStep step = PhoneStepFor();
        OLUIManager::OpenDialog<DialogResetPassword>()->GetPanel<Common::ResetPasswordPhoneNumber>()->Open(
            step.account, step.areaCode, step.mobile);
    } else {
        OnNoResettingMethod();
    }
}

// The input widget can be built here, with the controller. The overseas form has to wait for Open,
// which brings its number and area code.
InputAccountCN::InputAccountCN(const std::string& defaultAccount, const Controls& controls)
    : InputAccountBase(defaultAccount, controls), inputAccount(controls.ifAccount, defaultAccount) {}

void InputAccountCN::Close() {
    InputAccountBase::Close();
    inputAccount.ClearInput();
}

void InputAccountCN::OnBtnNextClick() {
    const std::string text = Text();
    if (text.empty()) return Toast("请输入帐号");
    const std::string vcode = ImgCode();
    if (CaptchaLacksCode(vcode)) return Toast("请输入验证码");
    // Tested before the account type, because the masked text need not pass as an account. What
    // must be sent is the full account behind it.
    if (IsMaskedDefault(text)) {
        account = defalutAccount;
    } else {
        if (Utilities::FindAccountType(text) == OrlanAccountType::Invalid) return Toast("请输入正确的帐号");
        account = text;
    }
    Request(vcode);
}

// No area code is kept on the mainland, so the account itself also serves as the number.
InputAccountBase::PhoneStep InputAccountCN::PhoneStepFor() const {
    return {account, "", account};
}

void InputAccountCN::OnNoResettingMethod() {
    OLImplGS::OccurError("d10365");
}

InputAccountTW::InputAccountTW(const std::string& defaultAccount, const Controls& controls,
                               engine::ui::Dropdown* dropdown)
    : InputAccountBase(defaultAccount, controls), ddAreaCode(dropdown) {}

void InputAccountTW::Open(const std::string& code, const std::string& number) {
    InputAccountBase::Open(code, number);
    // Built anew at each Open. The assignment destroys the previous widget after the new one has
    // been constructed on the same field and dropdown.
    inputAccount = std::make_unique<Common::InputAccount>(ifAccount.get(), ddAreaCode.get(), number, code,
                                                          Common::InputAccountMode::AccountMode);
    if (engine::ui::Text* placeholder = UiUtils::GetPlaceHolderComponent(ifAccount.get()))
        placeholder->SetText(
            PlaceHolder::AccountPlaceHolderFactory::Build<PlaceHolder::AccountPlaceHolder_TW>()
                ->GetAccountContent());
}

void InputAccountTW::Close() {
    InputAccountBase::Close();
    if (engine::ui::InputField* field = ifAccount.get()) field->Text("");
}

bool InputAccountTW::DropdownShown() const {
    engine::ui::Dropdown* dropdown = ddAreaCode.get();
    return dropdown && dropdown->Owner().ActiveSelf();
}

void InputAccountTW::OnBtnNextClick() {
    const std::string text = Text();
    if (text.empty()) return OLImplGS::OccurError("w5001");
    const std::string vcode = ImgCode();
    if (CaptchaLacksCode(vcode)) return OLImplGS::OccurError("w3001");
    // Forgets the split of the previous Next. Otherwise PhoneStepFor could pair an old area code
    // and number with an account that has none.
    areaCode.clear();
    mobile.clear();
    if (IsMaskedDefault(text)) {
        // The stored default is sent whole, and the dropdown is not consulted even when it shows.
        account = defalutAccount;
        return Request(vcode);
    }
    // Judges the text as typed; an area code is joined on later.
    if (Utilities::FindAccountType(text) == OrlanAccountType::Invalid) return OLImplGS::OccurError("w2002");
    std::string sent = text;
    engine::ui::Dropdown* dropdown = ddAreaCode.get();
    if (DropdownShown() && dropdown->captionText) {
        // A caption without a readable code counts as no code: the text goes alone.
        const std::optional<std::string> code =
            TaiwanAreaCodeFacade::TryGetAreaCode(dropdown->captionText->GetText());
        if (code && *code == "86") {
            // With "86" the number is sent bare, as the mainland form would send it, so it must
            // also pass the mainland check. The code is kept unpadded for the phone step.
            if (!Utilities::ValidateMobileCN(text)) return OLImplGS::OccurError("w1002");
            areaCode = *code;
            mobile = text;
        } else if (code) {
            // Example: the code "886" is padded to four digits, so with a nine-digit number the
            // account sent has 13 characters, while mobile keeps the nine typed.
            areaCode = Common::InputAccount::PadAreaCode(*code);
            mobile = text;
            sent = areaCode + mobile;
        }
    }
    // Set once the checks have passed, so a refused Next leaves account at the value of the last
    // request.
    account = sent;
    Request(vcode);
}

InputAccountBase::PhoneStep InputAccountTW::PhoneStepFor() const {
    // An empty areaCode means that the last Next read no code from the dropdown, so there is no
    // separate number to hand over and the phone step gets the account alone.
    if (areaCode.empty()) return {account, "", ""};
    return {account, areaCode, mobile};
}

}  // namespace KVPublic::OlSdk::Plinth::UI

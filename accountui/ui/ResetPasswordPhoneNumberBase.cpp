/*
 * Runs the two sub-steps on a controller that carries the checked data from one to the other.
 * Opening stores the account and number and fills the phone sub-step; the variant's Next then
 * calls CheckSms, which stores number, code and key and, once accepted, moves on to the password
 * sub-step. Confirming there sends the stored values with the new password. Clicks and replies
 * come back through weak pointers, so a shared_ptr must own the controller before Open runs. The
 * dialog's shared mode is written at each move between sub-steps.
 */
#include "accountui/ui/ResetPasswordPhoneNumberBase.h"

#include "accounts/plinth/OLImplGS.h"
#include "accounts/plinth/Utilities.h"
#include "accountui/AccountTexts.h"
#include "accountui/ui/DialogRemind.h"
#include "accountui/ui/DialogResetPassword.h"
#include "accountui/ui/OLUIManager.h"
#include "accountui/ui/RemindPanelResetPassword.h"
#include "accountui/widgets/ButtonNoGetSMS.h"
#include "accountui/widgets/ButtonRequestSMSCode.h"
#include "accountui/widgets/ButtonViewPassword.h"
#include "accountui/widgets/WidgetReply.h"
#include "engine/Errors.h"
#include "engine/text/Text.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace KVPublic::OlSdk::Plinth::UI::Common {

namespace {

// A tip with the masked account inside its colour markup.
std::string Tip(std::string_view pattern, const std::string& account) {
    return AccountTexts::Format(AccountTexts::GetLan(pattern), Utilities::EncodeOrlanAccount(account));
}

// Replaces every action of `button` with `action` on the controller, held weakly.
template <class F>
void BindAlone(engine::ui::Button* button, std::weak_ptr<ResetPasswordPhoneNumberBase> weak, F action) {
    // The button outlives the controllers, and one controller can bind it more than once. Without
    // the removal, a second OpenPanelInputAccount would make one click check the code twice.
    button->onClick.RemoveAllListeners();
    button->onClick.AddListener([weak, action] {
        // The locked pointer keeps the controller alive until the action returns, even if the
        // action leads to the panel replacing it.
        if (auto self = weak.lock()) action(*self);
    });
}

}  // namespace

ResetPasswordPhoneNumberBase::ResetPasswordPhoneNumberBase(
    ResetPasswordInputPhone* panelInputPhone, ResetPasswordInputNewPassword* panelInputNewPassword)
    : panelInputPhone(panelInputPhone), panelInputNewPassword(panelInputNewPassword) {}

ResetPasswordInputPhone& ResetPasswordPhoneNumberBase::PanelInputPhone() const {
    ResetPasswordInputPhone* panel = panelInputPhone.get();
    if (!panel) throw engine::NotFound("The reset by phone has no sub-panel PanelInputPhone");
    return *panel;
}

ResetPasswordInputNewPassword& ResetPasswordPhoneNumberBase::PanelInputNewPassword() const {
    ResetPasswordInputNewPassword* panel = panelInputNewPassword.get();
    if (!panel) throw engine::NotFound("The reset by phone has no sub-panel PanelInputNewPassword");
    return *panel;
}

void ResetPasswordPhoneNumberBase::Open(const std::string& acct, const std::string& areaCode,
                                        const std::string& mobile) {
    // Both fields must be set before the steps below: the tip reads the account, and the variant's
    // OpenCodeButtons registers its widgets with defalutMobile.
    account = acct;
    defalutMobile = mobile;
    ResetPasswordInputPhone& phone = PanelInputPhone();
    // ShowsKnown later compares the field with this same encoding, so the two places must keep
    // using the same function.
    phone.InputPhone()->Text(mobile.empty() ? std::string() : Utilities::EncodeOrlanAccount(mobile));
    phone.Tip()->SetText(Tip("你正在为帐号  <color=#D93C2FFF>{0}</color>  找回密码", account));
    OpenAreaCode(areaCode);
    OpenPanelInputAccount();
}

void ResetPasswordPhoneNumberBase::OpenPanelInputAccount() {
    DialogResetPassword::mode = DialogResetPassword::Mode::InputPhone;
    ResetPasswordInputPhone& phone = PanelInputPhone();
    phone.Open();
    PanelInputNewPassword().Close();
    BindAlone(phone.Next(), Weak(),
              [](ResetPasswordPhoneNumberBase& c) { c.OnPanelInputPhoneClickNextButton(); });
    OpenCodeButtons();
}

// Compares masked forms, because the field never held the real number. If it is still as Open
// filled it, the variants put defalutMobile back in its place. Without an opener's number the
// result is false, even for an empty field.
bool ResetPasswordPhoneNumberBase::ShowsKnown(const std::string& number) const {
    return !defalutMobile.empty() && Utilities::EncodeOrlanAccount(defalutMobile) == number;
}

void ResetPasswordPhoneNumberBase::CheckSms(const std::string& number, const std::string& code) {
    // Stored before the request so that the password change sends the values that were checked,
    // not what the inputs hold later. A received key wins; without one, "13812345678" gives the
    // key "13812345678" on the mainland variant.
    smsCode = code;
    mobile = number;
    smsKey = receivedSmsKey.empty() ? FallbackSmsKey(number) : receivedSmsKey;
    OLImplGS::CheckSms(smsKey, smsCode, [weak = Weak()](const std::shared_ptr<IOLResult>& result) {
        auto self = weak.lock();
        // A missing result is dropped without a message, and a reply that is not accepted leaves
        // the phone sub-step open for another try.
        if (!self || !result || !AcceptedReply(*result)) return;
        self->OpenPanelInputNewPassword();
    });
}

void ResetPasswordPhoneNumberBase::OpenPanelInputNewPassword() {
    DialogResetPassword::mode = DialogResetPassword::Mode::InputNewPassword;
    PanelInputPhone().Close();
    ResetPasswordInputNewPassword& newPassword = PanelInputNewPassword();
    newPassword.Open();
    newPassword.Tip()->SetText(Tip("你正在为帐号  <color=#D93C2FFF>{0}</color>  设置新密码", account));
    // Reached again after each accepted check, so going back and forward registers the
    // show-password button anew.
    newPassword.ViewPassword()->Reg(*newPassword.InputNewPassword());
    BindAlone(newPassword.Next(), Weak(),
              [](ResetPasswordPhoneNumberBase& c) { c.OnPanelInputNewPasswordClickNextButton(); });
}

void ResetPasswordPhoneNumberBase::OnPanelInputNewPasswordClickNextButton() {
    // Trimming comes first, so a password of blanks counts as empty and raises "w4002" instead of
    // "w4004", and "  abc  " is validated and sent as "abc".
    const std::string password(engine::text::Trim(PanelInputNewPassword().InputNewPassword()->Text()));
    if (password.empty()) {
        OLImplGS::OccurError("w4002");
        return;
    }
    if (!Utilities::ValidateNewPassword(password)) {
        OLImplGS::OccurError("w4004");
        return;
    }
    // Here mobile is the number CheckSms kept, with a masked entry already replaced by the real
    // one, so it can be sent as it is.
    OLImplGS::RequestModifyPasswordByMobile(account, mobile, password, smsCode, smsKey,
                                            [weak = Weak()](const std::shared_ptr<IOLResult>& result) {
                                                auto self = weak.lock();
                                                if (self && result) self->OnModifyPasswordResponse(*result);
                                            });
}

void ResetPasswordPhoneNumberBase::OnModifyPasswordResponse(const IOLResult& result) {
    if (!AcceptedReply(result)) return;
    OLUIManager::OpenDialog<DialogRemind>()->OpenPanel<RemindPanelResetPassword>();
    // The reply's callback holds a strong pointer during this call, so the controller survives
    // even if closing the dialog destroys its panel.
    OLUIManager::CloseDialog<DialogResetPassword>();
}

// Does not go through OpenPanelInputAccount, which would register the code buttons again. The next
// accepted check overwrites the stored number, code and key.
void ResetPasswordPhoneNumberBase::BackToInputMobileFromInputNewPassword() {
    DialogResetPassword::mode = DialogResetPassword::Mode::InputPhone;
    PanelInputPhone().Open();
    PanelInputNewPassword().Close();
}

void ResetPasswordPhoneNumberBase::Close() {
    // Closing never fails (close-all closes every dialog in a row): what is gone has nothing to hide.
    if (ResetPasswordInputPhone* phone = panelInputPhone.get()) {
        // Uses Find with the child names instead of the sub-panel's accessors, because those throw
        // when a control is missing. The names must match the ones the accessors use.
        for (const char* button : {"ButtonGetVerificationCode", "ButtonNoGetSMS"})
            if (engine::GameObject* o = phone->Owner().Find(button)) o->SetActive(false);
        for (const char* input : {"InputFieldPhoneNumber", "InputFieldVerificationCode"})
            if (engine::GameObject* o = phone->Owner().Find(input))
                if (auto* field = o->GetComponent<engine::ui::InputField>()) field->Text("");
    }
    if (ResetPasswordInputNewPassword* newPassword = panelInputNewPassword.get())
        if (engine::GameObject* o = newPassword->Owner().Find("InputFieldPassword"))
            if (auto* field = o->GetComponent<engine::ui::InputField>()) field->Text("");
}

}  // namespace KVPublic::OlSdk::Plinth::UI::Common

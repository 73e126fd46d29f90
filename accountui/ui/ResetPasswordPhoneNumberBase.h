#pragma once
// KVPublic::OlSdk::Plinth::UI::Common::ResetPasswordPhoneNumberBase: the controller of the reset by phone
// (a plain object the panel ResetPasswordPhoneNumber makes afresh at every opening, so nothing typed or
// received for an earlier opening is reused). It drives the two sub-panels; the variants differ only in
// the phone sub-step (ResetPasswordPhoneNumberTW overseas, ResetPasswordPhoneNumberCN mainland).
//
// Open(acct, areaCode, mobile): keeps the account and the opener's number (`defalutMobile`), writes the
// masked number into the number input ("" for none), fills the phone tip
// "你正在为帐号  <color=#D93C2FFF>{0}</color>  找回密码" (translated, the masked account, two blanks each
// side), lets the variant set up its area code, then OpenPanelInputAccount(): DialogResetPassword::mode
// InputPhone, the phone sub-panel shown and the other hidden, its "ButtonNext" bound to the variant's phone
// Next alone, the get-code button registered by the variant (its key handler keeps the SMS key the service
// gave) and opened.
//
// The phone Next of either variant ends in CheckSms(number, code): the key used is the received one, else
// the variant's fallback; OLImplGS::CheckSms; accepted → OpenPanelInputNewPassword(): mode
// InputNewPassword, the new-password sub-panel shown with its tip "你正在为帐号  <color=#D93C2FFF>{0}</color>
// 设置新密码", its show-password button registered over its input and "ButtonConfirm" bound alone to the
// confirm. Confirm: the trimmed password, "" raises "w4002", ValidateNewPassword false "w4004", else
// OLImplGS::RequestModifyPasswordByMobile(account, number, password, code, key) (the password goes as its
// MD5 digest); accepted → DialogRemind with RemindPanelResetPassword, then the reset dialog closes (the
// account dialogs under it stay). Refusals raise "d" and the code (a reply without a usable code "n1001")
// and the sub-step stays. BackToInputMobileFromInputNewPassword shows the phone sub-step again, keeping the
// inputs, the key and the buttons' actions. Close hides the get-code and did-not-get-the-SMS buttons and
// empties the number, the SMS code and the new password.
//
// Actions and replies hold the controller weakly: one that comes after the panel made a new controller, or
// after the panels are gone, is dropped. Main thread only.
#include <memory>
#include <string>

#include "accountui/ui/ResetPasswordInputNewPassword.h"
#include "accountui/ui/ResetPasswordInputPhone.h"
#include "engine/Object.h"

namespace KVPublic::OlSdk::Plinth {
class IOLResult;
}

namespace KVPublic::OlSdk::Plinth::UI::Common {

class ResetPasswordPhoneNumberBase : public std::enable_shared_from_this<ResetPasswordPhoneNumberBase> {
public:
    ResetPasswordPhoneNumberBase(ResetPasswordInputPhone* panelInputPhone,
                                 ResetPasswordInputNewPassword* panelInputNewPassword);
    virtual ~ResetPasswordPhoneNumberBase() = default;
    ResetPasswordPhoneNumberBase(const ResetPasswordPhoneNumberBase&) = delete;
    ResetPasswordPhoneNumberBase& operator=(const ResetPasswordPhoneNumberBase&) = delete;

    // The phone sub-step again, as it was last set up.
    virtual void Open() { OpenPanelInputAccount(); }
    virtual void Open(const std::string& acct, const std::string& areaCode, const std::string& mobile);
    virtual void Close();
    virtual void OnPanelInputPhoneClickNextButton() = 0;
    virtual void OnPanelInputNewPasswordClickNextButton();
    virtual void OnModifyPasswordResponse(const IOLResult& result);

    void OpenPanelInputAccount();
    void OpenPanelInputNewPassword();
    void BackToInputMobileFromInputNewPassword();

    const std::string& Account() const { return account; }
    // The key the service gave for the last code request ("" before one).
    const std::string& ReceivedSmsKey() const { return receivedSmsKey; }

protected:
    // The variant's area code in the phone sub-panel (its dropdown), set at Open.
    virtual void OpenAreaCode(const std::string& areaCode) = 0;
    // Registers and opens the variant's get-code button (and the did-not-get-the-SMS button).
    virtual void OpenCodeButtons() = 0;
    // The key a code check uses for `number` when the service gave none.
    virtual std::string FallbackSmsKey(const std::string& number) const = 0;

    // The field still shows the opener's number masked (left unchanged).
    bool ShowsKnown(const std::string& number) const;
    // Checks `code` for `number` at the service; accepted, the new-password sub-step.
    void CheckSms(const std::string& number, const std::string& code);
    // Keeps the key the service gave for a code request.
    void OnSmsKey(const std::string& smsKey) { receivedSmsKey = smsKey; }

    ResetPasswordInputPhone& PanelInputPhone() const;
    ResetPasswordInputNewPassword& PanelInputNewPassword() const;
    std::weak_ptr<ResetPasswordPhoneNumberBase> Weak() { return weak_from_this(); }

    std::string account, defalutMobile, receivedSmsKey;
    // What the phone sub-step checked, sent with the new password.
    std::string mobile, smsCode, smsKey;

private:
    engine::Ref<ResetPasswordInputPhone> panelInputPhone;
    engine::Ref<ResetPasswordInputNewPassword> panelInputNewPassword;
};

}  // namespace KVPublic::OlSdk::Plinth::UI::Common

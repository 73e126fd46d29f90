#pragma once
// KVPublic::OlSdk::Plinth::UI::Common::ResetPasswordPhoneNumberCN: the mainland controller of the reset by
// phone (ResetPasswordPhoneNumberBase.h has the steps both variants share), in the mainland forms of the
// code widgets.
//
//   Open           the area-code dropdown hidden and the number input in its plain width; the get-code
//                  button in its mainland form over the number (the opener's number as the known one, a
//                  cooldown-ended action that shows the did-not-get-the-SMS button, scene Other); the
//                  did-not-get-the-SMS button registered over the number and that button, and opened (it
//                  shows once a first cooldown has run out)
//   phone Next     the trimmed number, "" toasts "请输入手机号"; the trimmed SMS code, "" toasts
//   "请输入验证码";
//                  the masked opener's number as shown means that number, else a number that is no phone
//                  number toasts "请输入正确的手机号" (each text translated); the key when the service gave
//                  none: the number
#include <string>

#include "accountui/ui/ResetPasswordPhoneNumberBase.h"

namespace KVPublic::OlSdk::Plinth::UI::Common {

class ResetPasswordPhoneNumberCN : public ResetPasswordPhoneNumberBase {
public:
    using ResetPasswordPhoneNumberBase::ResetPasswordPhoneNumberBase;
    void OnPanelInputPhoneClickNextButton() override;

protected:
    void OpenAreaCode(const std::string& areaCode) override;
    void OpenCodeButtons() override;
    std::string FallbackSmsKey(const std::string& number) const override { return number; }
};

}  // namespace KVPublic::OlSdk::Plinth::UI::Common

#pragma once
// KVPublic::OlSdk::Plinth::UI::Common::ResetPasswordPhoneNumberTW: the overseas controller of the reset by
// phone (ResetPasswordPhoneNumberBase.h has the steps both variants share). The phone sub-panel's number
// input and area-code dropdown go through an InputAccount in MobileMode (the dropdown always shows).
//
//   Open           the opener's area code selected (an unreadable one selects the first option); the
//                  did-not-get-the-SMS button hidden; the get-code button in its overseas form over the
//                  dropdown and the number (the opener's number as the known one, no cooldown-ended
//                  action, scene Reset_Pwd)
//   phone Next     number = InputAccount::GetMobile(), "" raises "w1001"; the trimmed SMS code, "" raises
//                  "w3001"; the masked opener's number as shown means that number, else a number that is no
//                  phone number raises "w1002"; the key when the service gave none: the caption's code
//                  padded to 4 digits (none for 86) and the number ("0886912345678", "13812345678")
#include <memory>
#include <string>

#include "accountui/ui/ResetPasswordPhoneNumberBase.h"
#include "accountui/widgets/InputAccount.h"

namespace KVPublic::OlSdk::Plinth::UI::Common {

class ResetPasswordPhoneNumberTW : public ResetPasswordPhoneNumberBase {
public:
    ResetPasswordPhoneNumberTW(ResetPasswordInputPhone* panelInputPhone,
                               ResetPasswordInputNewPassword* panelInputNewPassword);
    void OnPanelInputPhoneClickNextButton() override;

protected:
    void OpenAreaCode(const std::string& areaCode) override;
    void OpenCodeButtons() override;
    std::string FallbackSmsKey(const std::string& number) const override;

private:
    std::unique_ptr<InputAccount> inputAccount;
};

}  // namespace KVPublic::OlSdk::Plinth::UI::Common

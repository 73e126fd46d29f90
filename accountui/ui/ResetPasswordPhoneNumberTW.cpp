/*
 * Supplies the overseas phone sub-step, where a number belongs with the area code chosen in the
 * dropdown. One InputAccount, made with the controller, reads both controls: the phone Next takes
 * the number from it, and the fallback key takes the area code. Input problems are raised as error
 * codes and end the click before CheckSms.
 */
#include "accountui/ui/ResetPasswordPhoneNumberTW.h"

#include "accounts/plinth/OLImplGS.h"
#include "accounts/plinth/TaiwanAreaCodeFacade.h"
#include "accounts/plinth/Utilities.h"
#include "accountui/widgets/ButtonNoGetSMS.h"
#include "accountui/widgets/ButtonRequestSMSCode.h"
#include "engine/text/Text.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"

namespace KVPublic::OlSdk::Plinth::UI::Common {

// The base is initialised before inputAccount, so PanelInputPhone() can already be used here; it
// throws from the constructor if the sub-panel is missing.
ResetPasswordPhoneNumberTW::ResetPasswordPhoneNumberTW(ResetPasswordInputPhone* panelInputPhone,
                                                       ResetPasswordInputNewPassword* panelInputNewPassword)
    : ResetPasswordPhoneNumberBase(panelInputPhone, panelInputNewPassword),
      inputAccount(std::make_unique<InputAccount>(PanelInputPhone().InputPhone(),
                                                  PanelInputPhone().AreaCode(), "", "",
                                                  InputAccountMode::MobileMode)) {}

// Open calls this before OpenCodeButtons, so the dropdown already shows the opener's area code
// when the get-code button is registered over it.
void ResetPasswordPhoneNumberTW::OpenAreaCode(const std::string& areaCode) {
    TaiwanAreaCodeFacade::SetDropdownValueByAreaCode(*PanelInputPhone().AreaCode(), areaCode);
}

void ResetPasswordPhoneNumberTW::OpenCodeButtons() {
    ResetPasswordInputPhone& phone = PanelInputPhone();
    phone.NoSmScode()->Close();
    ButtonRequestSMSCode* button = phone.RequestSmsCode();
    button->Reg(
        phone.AreaCode(), phone.InputPhone(), defalutMobile,
        [weak = Weak()](const std::string& key) {
            // The cast gives access to the protected OnSmsKey, which cannot be called through a
            // base reference from here.
            if (auto self = weak.lock()) static_cast<ResetPasswordPhoneNumberTW&>(*self).OnSmsKey(key);
        },
        {}, UseScene::Reset_Pwd);
    button->Open();
}

// Reads the dropdown at the time of the check: with 886 selected, "0886" and "912345678" give
// "0886912345678", while 86 adds nothing in front.
std::string ResetPasswordPhoneNumberTW::FallbackSmsKey(const std::string& number) const {
    return inputAccount->GetAreaCode(false) + number;
}

void ResetPasswordPhoneNumberTW::OnPanelInputPhoneClickNextButton() {
    std::string number = inputAccount->GetMobile();
    if (number.empty()) {
        OLImplGS::OccurError("w1001");
        return;
    }
    const std::string code(engine::text::Trim(PanelInputPhone().SmsCode()->Text()));
    if (code.empty()) {
        OLImplGS::OccurError("w3001");
        return;
    }
    // Tested before the account type, so an untouched masked number becomes the real one and is
    // not judged by its masked text.
    if (ShowsKnown(number))
        number = defalutMobile;
    else if (Utilities::FindAccountType(number) != OrlanAccountType::Phone) {
        OLImplGS::OccurError("w1002");
        return;
    }
    CheckSms(number, code);
}

}  // namespace KVPublic::OlSdk::Plinth::UI::Common

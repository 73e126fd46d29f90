/*
 * Supplies the mainland phone sub-step: it hides the area code, links the two code buttons and
 * validates the entry before the shared CheckSms. Input problems are toasted and end the click,
 * leaving what was typed in place.
 */
#include "accountui/ui/ResetPasswordPhoneNumberCN.h"

#include "accounts/plinth/Utilities.h"
#include "accountui/widgets/ButtonNoGetSMS.h"
#include "accountui/widgets/ButtonRequestSMSCode.h"
#include "accountui/widgets/InputAccount.h"
#include "accountui/widgets/WidgetTexts.h"
#include "engine/text/Text.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"

namespace KVPublic::OlSdk::Plinth::UI::Common {

void ResetPasswordPhoneNumberCN::OpenAreaCode(const std::string&) {
    ResetPasswordInputPhone& phone = PanelInputPhone();
    phone.AreaCode()->Owner().SetActive(false);
    // The plain form of the mainland number input: its text as written, its width beside no dropdown.
    InputAccount plain(phone.InputPhone(), "");
}

void ResetPasswordPhoneNumberCN::OpenCodeButtons() {
    ResetPasswordInputPhone& phone = PanelInputPhone();
    ButtonRequestSMSCode* button = phone.RequestSmsCode();
    ButtonNoGetSMS* noSms = phone.NoSmScode();
    // Both buttons are registered before either is opened, as the second one's registration takes
    // the first.
    button->Reg(
        phone.InputPhone(), defalutMobile,
        [weak = Weak()](const std::string& key) {
            // OnSmsKey is protected in the base, so it can be called here only through this
            // class's type. The cast holds because the weak pointer came from this very object.
            if (auto self = weak.lock()) static_cast<ResetPasswordPhoneNumberCN&>(*self).OnSmsKey(key);
        },
        [noSms = engine::Ref<ButtonNoGetSMS>(noSms)] {
            if (ButtonNoGetSMS* b = noSms.get()) b->Open();
        },
        UseScene::Other);
    noSms->Reg(phone.InputPhone(), defalutMobile, button);
    button->Open();
    noSms->Open();
}

void ResetPasswordPhoneNumberCN::OnPanelInputPhoneClickNextButton() {
    ResetPasswordInputPhone& phone = PanelInputPhone();
    std::string number(engine::text::Trim(phone.InputPhone()->Text()));
    if (number.empty()) {
        Toast("请输入手机号");
        return;
    }
    const std::string code(engine::text::Trim(phone.SmsCode()->Text()));
    if (code.empty()) {
        Toast("请输入验证码");
        return;
    }
    // The masked text stands for the opener's number, so it is swapped back and skips the phone
    // check, which is meant for newly typed numbers.
    if (ShowsKnown(number))
        number = defalutMobile;
    else if (Utilities::FindAccountType(number) != OrlanAccountType::Phone) {
        Toast("请输入正确的手机号");
        return;
    }
    CheckSms(number, code);
}

}  // namespace KVPublic::OlSdk::Plinth::UI::Common

#pragma once
// ResetPasswordInputPhone: the phone sub-step of the reset by phone (a number with its area code and the SMS
// code), a sub-panel of KVPublic::OlSdk::Plinth::UI::Common::ResetPasswordPhoneNumber. Its controls, found by
// child name (a missing one is an engine::NotFound naming it): "TextTips3", "DropdownAreaCode",
// "InputFieldPhoneNumber", "InputFieldVerificationCode", "ButtonGetVerificationCode" (the get-code button),
// "ButtonNoGetSMS" (the did-not-get-the-SMS button, mainland only) and "ButtonNext". The controllers of the
// reset by phone drive them.
#include "accountui/ui/PanelBase.h"

namespace engine::ui {
class Button;
class Dropdown;
class InputField;
class Text;
}  // namespace engine::ui

namespace KVPublic::OlSdk::Plinth::UI::Common {
class ButtonNoGetSMS;
class ButtonRequestSMSCode;
}  // namespace KVPublic::OlSdk::Plinth::UI::Common

class ResetPasswordInputPhone : public KVPublic::OlSdk::Plinth::UI::PanelBase {
public:
    engine::ui::Text* Tip() const;
    engine::ui::Dropdown* AreaCode() const;
    engine::ui::InputField* InputPhone() const;
    engine::ui::InputField* SmsCode() const;
    KVPublic::OlSdk::Plinth::UI::Common::ButtonRequestSMSCode* RequestSmsCode() const;
    KVPublic::OlSdk::Plinth::UI::Common::ButtonNoGetSMS* NoSmScode() const;
    engine::ui::Button* Next() const;
};

/*
 * Gives the controllers typed access to the phone sub-step's controls, each found by child name at
 * the moment of the call. The panel holds no state of its own: what was typed stays in the
 * widgets, and the controllers read it from there when Next is clicked.
 */
#include "accountui/ui/ResetPasswordInputPhone.h"

#include "accountui/ui/DialogControls.h"
#include "accountui/widgets/ButtonNoGetSMS.h"
#include "accountui/widgets/ButtonRequestSMSCode.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

using KVPublic::OlSdk::Plinth::UI::ControlAt;
namespace Common = KVPublic::OlSdk::Plinth::UI::Common;

engine::ui::Text* ResetPasswordInputPhone::Tip() const {
    return ControlAt<engine::ui::Text>(Owner(), "TextTips3");
}

engine::ui::Dropdown* ResetPasswordInputPhone::AreaCode() const {
    return ControlAt<engine::ui::Dropdown>(Owner(), "DropdownAreaCode");
}

engine::ui::InputField* ResetPasswordInputPhone::InputPhone() const {
    return ControlAt<engine::ui::InputField>(Owner(), "InputFieldPhoneNumber");
}

engine::ui::InputField* ResetPasswordInputPhone::SmsCode() const {
    return ControlAt<engine::ui::InputField>(Owner(), "InputFieldVerificationCode");
}

Common::ButtonRequestSMSCode* ResetPasswordInputPhone::RequestSmsCode() const {
    return ControlAt<Common::ButtonRequestSMSCode>(Owner(), "ButtonGetVerificationCode");
}

// The child must exist on overseas builds too, although it is not offered there: the overseas
// controller fetches it through this lookup in order to close it.
Common::ButtonNoGetSMS* ResetPasswordInputPhone::NoSmScode() const {
    return ControlAt<Common::ButtonNoGetSMS>(Owner(), "ButtonNoGetSMS");
}

engine::ui::Button* ResetPasswordInputPhone::Next() const {
    return ControlAt<engine::ui::Button>(Owner(), "ButtonNext");
}

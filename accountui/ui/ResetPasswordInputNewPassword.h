#pragma once
// ResetPasswordInputNewPassword: the new-password sub-step of the reset by phone, a sub-panel of
// KVPublic::OlSdk::Plinth::UI::Common::ResetPasswordPhoneNumber. Its controls, found by child name (a missing
// one is an engine::NotFound naming it): "TextTips3", "InputFieldPassword", "ButtonViewPassword" (the
// show-password button) and "ButtonConfirm". The controllers of the reset by phone drive them.
#include "accountui/ui/PanelBase.h"

namespace engine::ui {
class Button;
class InputField;
class Text;
}  // namespace engine::ui

namespace KVPublic::OlSdk::Plinth::UI::Common {
class ButtonViewPassword;
}  // namespace KVPublic::OlSdk::Plinth::UI::Common

class ResetPasswordInputNewPassword : public KVPublic::OlSdk::Plinth::UI::PanelBase {
public:
    engine::ui::Text* Tip() const;
    engine::ui::InputField* InputNewPassword() const;
    KVPublic::OlSdk::Plinth::UI::Common::ButtonViewPassword* ViewPassword() const;
    engine::ui::Button* Next() const;
};

/*
 * Gives the controllers typed access to the new-password controls by looking each one up under the
 * panel's object at every call. Nothing is cached and a failed lookup throws, so callers use the
 * pointers without null checks. The child names are the link to the panel's layout, so a rename
 * there must be matched here.
 */
#include "accountui/ui/ResetPasswordInputNewPassword.h"

#include "accountui/ui/DialogControls.h"
#include "accountui/widgets/ButtonViewPassword.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

using KVPublic::OlSdk::Plinth::UI::ControlAt;
namespace Common = KVPublic::OlSdk::Plinth::UI::Common;

engine::ui::Text* ResetPasswordInputNewPassword::Tip() const {
    return ControlAt<engine::ui::Text>(Owner(), "TextTips3");
}

engine::ui::InputField* ResetPasswordInputNewPassword::InputNewPassword() const {
    return ControlAt<engine::ui::InputField>(Owner(), "InputFieldPassword");
}

Common::ButtonViewPassword* ResetPasswordInputNewPassword::ViewPassword() const {
    return ControlAt<Common::ButtonViewPassword>(Owner(), "ButtonViewPassword");
}

engine::ui::Button* ResetPasswordInputNewPassword::Next() const {
    return ControlAt<engine::ui::Button>(Owner(), "ButtonConfirm");
}

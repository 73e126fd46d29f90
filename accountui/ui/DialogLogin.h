#pragma once
// KVPublic::OlSdk::Plinth::UI::DialogLogin: the account login dialog (an account and a password). Its
// controls below "PanelLogin": the logos "ImageLogo" (mainland) and "ImageLogoTradi" (overseas), the account
// input "ImageInputBg/InputFieldAccount" with the area-code dropdown "ImageInputBg/DropdownAreaCode", the
// password input "InputFieldPassword" with its show-password button "ButtonViewPassword", and the buttons
// "ButtonLogin", "ButtonResetPassword", "ButtonRegister" and "ButtonClose".
//
// When the component is created it shows the logo of OLConfig::IsOverseaVersion, hides the dropdown,
// registers the show-password button with the password input, and builds its controller once for its
// lifetime (LoginTw with the dropdown, or LoginCn; accountui/ui/LoginBase.h): a profile applied later leaves
// the variant as it is. Open opens the dialog, then the controller; Close closes it, then the controller,
// which empties both inputs. Main thread only.
#include <memory>

#include "accountui/ui/DialogBase.h"

namespace KVPublic::OlSdk::Plinth::UI {

class LoginBase;

class DialogLogin : public DialogBase {
public:
    void Open() override;
    void Close() override;
    // The controller (null before the component was created).
    LoginBase* Controller() const { return loginBase.get(); }

protected:
    void OnCreate() override;

private:
    std::shared_ptr<LoginBase> loginBase;
};

}  // namespace KVPublic::OlSdk::Plinth::UI

/*
 * Wires the login controls once, at creation, into one controller that serves every later opening.
 * Open and Close then only pass through to the base dialog and that controller. Creation has to
 * succeed in full for the controller to exist, since a missing control raises out of it.
 */
#include "accountui/ui/DialogLogin.h"

#include "accounts/olsdk/OLConfig.h"
#include "accountui/ui/DialogControls.h"
#include "accountui/ui/LoginBase.h"
#include "accountui/widgets/ButtonViewPassword.h"
#include "engine/ui/Graphic.h"

namespace KVPublic::OlSdk::Plinth::UI {

void DialogLogin::OnCreate() {
    // Read once into a local, so the logos and the controller below agree on the variant.
    const bool overseas = OLConfig::IsOverseaVersion;
    ControlAt<engine::ui::Image>(Owner(), "PanelLogin/ImageLogo")->Owner().SetActive(!overseas);
    ControlAt<engine::ui::Image>(Owner(), "PanelLogin/ImageLogoTradi")->Owner().SetActive(overseas);
    auto* dropdown = ControlAt<engine::ui::Dropdown>(Owner(), "PanelLogin/ImageInputBg/DropdownAreaCode");
    dropdown->Owner().SetActive(false);
    LoginBase::Controls c;
    c.inputAcct = ControlAt<engine::ui::InputField>(Owner(), "PanelLogin/ImageInputBg/InputFieldAccount");
    c.inputPwd = ControlAt<engine::ui::InputField>(Owner(), "PanelLogin/InputFieldPassword");
    c.btnLogin = ControlAt<engine::ui::Button>(Owner(), "PanelLogin/ButtonLogin");
    c.btnFindPwd = ControlAt<engine::ui::Button>(Owner(), "PanelLogin/ButtonResetPassword");
    c.btnRegister = ControlAt<engine::ui::Button>(Owner(), "PanelLogin/ButtonRegister");
    c.btnClose = ControlAt<engine::ui::Button>(Owner(), "PanelLogin/ButtonClose");
    // Needs inputPwd filled in above; the lookup throws on a missing input, so the dereference
    // never meets null.
    ControlAt<Common::ButtonViewPassword>(Owner(), "PanelLogin/ButtonViewPassword")->Reg(*c.inputPwd);
    if (overseas)
        loginBase = std::make_shared<LoginTw>(c, dropdown);
    else
        loginBase = std::make_shared<LoginCn>(c);
}

void DialogLogin::Open() {
    DialogBase::Open();
    // Null when OnCreate raised before building the controller, for example over a missing
    // ButtonLogin; the dialog then opens without one.
    if (loginBase) loginBase->Open();
}

void DialogLogin::Close() {
    DialogBase::Close();
    if (loginBase) loginBase->Close();
}

}  // namespace KVPublic::OlSdk::Plinth::UI

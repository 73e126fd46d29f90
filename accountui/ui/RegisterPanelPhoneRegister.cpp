/*
 * Runs the phone-number step of registration by collecting the panel's controls and handing them
 * to one controller, picked by the regional flag. Creation and every open reach that controller
 * through Controller(), which builds it on first use and returns the same object afterwards. The
 * panel itself keeps only the arguments of the last open and passes opens and closes on.
 */
#include "accountui/ui/RegisterPanelPhoneRegister.h"

#include "accounts/olsdk/OLConfig.h"
#include "accountui/ui/DialogControls.h"
#include "accountui/ui/PhoneRegisterBase.h"
#include "engine/GameObject.h"

namespace KVPublic::OlSdk::Plinth::UI {

void RegisterPanelPhoneRegister::OnCreate() {
    Controller();
}

PhoneRegisterBase& RegisterPanelPhoneRegister::Controller() {
    // Everything below runs once per panel, so a later change of OLConfig::IsOverseaVersion does
    // not swap the controller.
    if (m_controller) return *m_controller;
    const engine::GameObject& panel = Owner();
    auto* ddAreaCode = ControlAt<engine::ui::Dropdown>(panel, "DropdownAreaCodeTw");
    auto* ifPhoneNumberCN = ControlAt<engine::ui::InputField>(panel, "InputFieldPhoneNumber");
    auto* ifPhoneNumberTW = ControlAt<engine::ui::InputField>(panel, "InputFieldPhoneNumberTw");
    auto* btnNoGetSMS = ControlAt<Common::ButtonNoGetSMS>(panel, "ButtonNoGetSMS");
    // Both variants' own controls are hidden before Init() runs; hiding them afterwards would undo
    // whatever the controller had shown.
    for (engine::GameObject* o :
         {&ddAreaCode->Owner(), &ifPhoneNumberCN->Owner(), &ifPhoneNumberTW->Owner(), &btnNoGetSMS->Owner()})
        o->SetActive(false);
    PhoneRegisterBase::Controls controls{
        OLConfig::IsOverseaVersion ? ifPhoneNumberTW : ifPhoneNumberCN,
        ControlAt<engine::ui::InputField>(panel, "InputFieldVerificationCode2"),
        ControlAt<Common::ButtonRequestSMSCode>(panel, "ButtonGetVerificationCode"),
        ControlAt<engine::ui::Button>(panel, "ButtonMailRegister"),
        ControlAt<engine::ui::Button>(panel, "ButtonNext"),
    };
    if (OLConfig::IsOverseaVersion)
        m_controller = std::make_shared<PhoneRegisterTw>(controls, ddAreaCode);
    else
        m_controller = std::make_shared<PhoneRegisterCn>(controls, btnNoGetSMS);
    m_controller->Init();
    return *m_controller;
}

void RegisterPanelPhoneRegister::Open() {
    PanelBase::Open();
    Controller().Open();
    DialogRegist::mode = DialogRegist::Mode::Level1;
}

void RegisterPanelPhoneRegister::Open(const std::string& areaCode, const std::string& mobile, bool regAndBind,
                                      bool normalBack, bool isOpenedByDialogLogin) {
    // The plain Open() runs first, so the controller is opened twice: once without arguments, then
    // with the number and flags.
    Open();
    // Stored before the controller's second Open, so Args() already gives the new values while it
    // runs.
    m_args = {areaCode, mobile, regAndBind, normalBack, isOpenedByDialogLogin};
    Controller().Open(areaCode, mobile, {regAndBind, normalBack, isOpenedByDialogLogin});
}

void RegisterPanelPhoneRegister::Close(bool clearInput) {
    OLDialogBehavior::Close();
    // Tests the member instead of calling Controller(), so closing a panel that never had a
    // controller does not build one.
    if (m_controller) m_controller->Close(clearInput);
}

}  // namespace KVPublic::OlSdk::Plinth::UI

#pragma once
// KVPublic::OlSdk::Plinth::UI::RegisterPanelPhoneRegister: step 1 of registration by phone (a phone number
// and its SMS code). Its controls are direct children of the panel: "InputFieldPhoneNumber" (mainland),
// "DropdownAreaCodeTw" and "InputFieldPhoneNumberTw" (overseas), "InputFieldVerificationCode2",
// "ButtonGetVerificationCode" (ButtonRequestSMSCode), "ButtonNoGetSMS" (ButtonNoGetSMS, mainland),
// "ButtonMailRegister" and "ButtonNext".
//
// When the component is created it hides the dropdown, both number inputs and the no-SMS button, then builds
// its controller for the variant (PhoneRegisterCn, or PhoneRegisterTw with OLConfig::IsOverseaVersion;
// PhoneRegisterBase.h has their rules). Open() shows it as it was (the controller's flags kept) and opens
// the get-code button; the forms with arguments open it for a number (with an area code overseas) and the
// opener's three flags, which Args() keeps. Every Open sets DialogRegist::mode to Level1. Close(clearInput)
// hides it and, with clearInput, empties the number and the SMS code. Main thread only.
#include <memory>
#include <string>

#include "accountui/ui/DialogRegist.h"
#include "accountui/ui/PanelBase.h"

namespace KVPublic::OlSdk::Plinth::UI {

class PhoneRegisterBase;

class RegisterPanelPhoneRegister : public PanelBase {
public:
    // The arguments of the last Open with arguments.
    struct OpenArgs {
        std::string areaCode, mobile;
        bool regAndBind = false, normalBack = true, isOpenedByDialogLogin = false;
        bool operator==(const OpenArgs&) const = default;
    };

    void Open() override;
    virtual void Open(const std::string& mobile, bool regAndBind, bool normalBack,
                      bool isOpenedByDialogLogin) {
        Open("", mobile, regAndBind, normalBack, isOpenedByDialogLogin);
    }
    virtual void Open(const std::string& areaCode, const std::string& mobile, bool regAndBind,
                      bool normalBack, bool isOpenedByDialogLogin);
    using PanelBase::Close;
    virtual void Close(bool clearInput);
    const OpenArgs& Args() const { return m_args; }

protected:
    void OnCreate() override;

private:
    // The controller, built at the component's creation (or at the first Open before it).
    PhoneRegisterBase& Controller();

    OpenArgs m_args;
    std::shared_ptr<PhoneRegisterBase> m_controller;
};

}  // namespace KVPublic::OlSdk::Plinth::UI

#pragma once
// KVPublic::OlSdk::Plinth::DialogBindPhone: binds a phone number to a mail account of the account system;
// Open(isOversea, account) opens it for that account in the build's variant. Its controls, under
// "PanelBindPhone": the phone input "ImageInputBg/InputFieldAccount" with the area-code dropdown
// "ImageInputBg/DropdownAreaCode", the code input "InputFieldVerificationCode", the get-code button
// "ButtonGetCode", the did-not-get-the-SMS button "ButtonNoSMS", "ButtonConfirm", "ButtonBack" and
// "ButtonClose".
//
// When started, back and close close it. Open hides the dropdown and the did-not-get-the-SMS button, builds
// a new controller (BindPhoneTW overseas, BindPhoneCN on mainland; BindPhoneBase.h has the rules) and calls
// its Init; Close calls the controller's UnInit.
#include <memory>
#include <string>

#include "accountui/ui/BindPhoneBase.h"
#include "accountui/ui/DialogBase.h"

namespace KVPublic::OlSdk::Plinth {

class DialogBindPhone : public UI::DialogBase {
public:
    using UI::DialogBase::Open;
    virtual void Open(bool isOversea, const std::string& account);
    void Close() override;

    // The controller of the current opening (null before the first).
    UI::BindPhoneBase* Controller() const { return m_bindPhoneBase.get(); }

protected:
    void OnFirstFrame() override;

private:
    std::unique_ptr<UI::BindPhoneBase> m_bindPhoneBase;
};

}  // namespace KVPublic::OlSdk::Plinth

#pragma once
// KVPublic::OlSdk::Plinth::UI::DialogResendMail: sends the activation mail of a mail account again. Opened by
// mail registration (an address known to the service but not activated, and its did-not-get-the-mail
// button) and by the account management.
//
// Open(acct) opens it with the address input "Panel_ResendMail/InputFieldMail" set to acct when it is a mail
// address (Utilities::FindAccountType EMail), else emptied. At the first Open it sets itself up, once: the
// send button "Panel_ResendMail/ButtonSend" (Common::ButtonResendEmail) is registered with the address input
// (it checks the address, asks the service and keeps its 60-second cooldown, which runs on while the dialog
// is closed), and "ButtonBack" and "ButtonClose" close the dialog. Main thread only.
#include <string>

#include "accountui/ui/DialogBase.h"

namespace engine::ui {
class InputField;
}

namespace KVPublic::OlSdk::Plinth::UI {

class DialogResendMail : public DialogBase {
public:
    using DialogBase::Open;
    virtual void Open(const std::string& acct);

private:
    void SetUp();
    engine::ui::InputField* MailInput() const;

    bool m_setUp = false;
};

}  // namespace KVPublic::OlSdk::Plinth::UI

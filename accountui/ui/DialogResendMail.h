#pragma once
// KVPublic::OlSdk::Plinth::UI::DialogResendMail: sends the activation mail of a mail account again;
// Open(acct) opens it for that account. This is the dialog's frame: its input and buttons come with its own
// flows.
#include <string>

#include "accountui/ui/DialogBase.h"

namespace KVPublic::OlSdk::Plinth::UI {

class DialogResendMail : public DialogBase {
public:
    using DialogBase::Open;
    virtual void Open(const std::string& acct) {
        m_acct = acct;
        DialogBase::Open();
    }

protected:
    std::string m_acct;
};

}  // namespace KVPublic::OlSdk::Plinth::UI

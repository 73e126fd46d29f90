#pragma once
// KVPublic::OlSdk::Plinth::DialogBindPhone: binds a phone number to a mail account of the account system;
// Open(isOversea, account) opens it for that account in the build's variant. This is the dialog's frame: it
// opens and closes as every dialog does; its inputs and buttons come with its own flows.
#include <string>

#include "accountui/ui/DialogBase.h"

namespace KVPublic::OlSdk::Plinth {

class DialogBindPhone : public UI::DialogBase {
public:
    using UI::DialogBase::Open;
    virtual void Open(bool isOversea, const std::string& account) {
        m_isOversea = isOversea;
        m_account = account;
        UI::DialogBase::Open();
    }

protected:
    bool m_isOversea = false;
    std::string m_account;
};

}  // namespace KVPublic::OlSdk::Plinth

#pragma once
// KVPublic::OlSdk::Plinth::UI::DialogVerfication: the password re-check dialog the account system opens for
// the bound account. Open(account) opens it for that account. This is the frame: it opens with its account
// as every dialog opens; its inputs and buttons come with its own flows.
#include <string>

#include "accountui/ui/DialogBase.h"

namespace KVPublic::OlSdk::Plinth::UI {

class DialogVerfication : public DialogBase {
public:
    using DialogBase::Open;
    virtual void Open(const std::string& account) {
        m_account = account;
        DialogBase::Open();
    }
    // The account of the last Open.
    const std::string& Account() const { return m_account; }

private:
    std::string m_account;
};

}  // namespace KVPublic::OlSdk::Plinth::UI

#pragma once
// KVPublic::OlSdk::Plinth::UI::DialogLoginAndBind: logs in with an existing account-system account to bind
// it to the current mobile account. Open(acct) opens it for an account without area code, Open(areaCode,
// phone) for an overseas number with its area code ("+" and digits). This is the dialog's frame: its input
// and buttons come with its own flows.
#include <string>

#include "accountui/ui/DialogBase.h"

namespace KVPublic::OlSdk::Plinth::UI {

class DialogLoginAndBind : public DialogBase {
public:
    using DialogBase::Open;
    virtual void Open(const std::string& acct) { Open("", acct); }
    virtual void Open(const std::string& areaCode, const std::string& phone) {
        m_areaCode = areaCode;
        m_account = phone;
        DialogBase::Open();
    }

protected:
    std::string m_areaCode, m_account;
};

}  // namespace KVPublic::OlSdk::Plinth::UI

#pragma once
// KVPublic::OlSdk::Plinth::UI::RemindPanelRegisterSuccessfullyEmailWithoutActive: the notice after an
// overseas registration by mail; Open(mail, password, canLogin) shows it for the new account, keeping its
// password for the login button, a panel of DialogRemind. This is the frame: it opens as every panel opens;
// its texts and buttons come with its own flows.
#include <string>

#include "accountui/ui/PanelBase.h"

namespace KVPublic::OlSdk::Plinth::UI {

class RemindPanelRegisterSuccessfullyEmailWithoutActive : public PanelBase {
public:
    using PanelBase::Open;
    virtual void Open(const std::string& mail, const std::string& password, bool canLogin) {
        PanelBase::Open();
        m_account = mail;
        m_password = password;
        m_canLogin = canLogin;
    }

protected:
    std::string m_account, m_password;
    bool m_canLogin = false;
};

}  // namespace KVPublic::OlSdk::Plinth::UI

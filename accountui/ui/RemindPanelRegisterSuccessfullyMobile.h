#pragma once
// KVPublic::OlSdk::Plinth::UI::RemindPanelRegisterSuccessfullyMobile: the notice after a registration by
// phone; Open(olAcct, olPwd, canLogin) shows it for the new account, keeping its password for the login
// button, a panel of DialogRemind. This is the frame: it opens as every panel opens; its texts and buttons
// come with its own flows.
#include <string>

#include "accountui/ui/PanelBase.h"

namespace KVPublic::OlSdk::Plinth::UI {

class RemindPanelRegisterSuccessfullyMobile : public PanelBase {
public:
    using PanelBase::Open;
    virtual void Open(const std::string& olAcct, const std::string& olPwd, bool canLogin) {
        PanelBase::Open();
        m_olAcct = olAcct;
        m_olPwd = olPwd;
        m_canLogin = canLogin;
    }

protected:
    std::string m_olAcct, m_olPwd;
    bool m_canLogin = false;
};

}  // namespace KVPublic::OlSdk::Plinth::UI

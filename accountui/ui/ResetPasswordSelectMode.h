#pragma once
// KVPublic::OlSdk::Plinth::UI::ResetPasswordSelectMode: the choice between resetting by phone and by mail,
// opened for the account and the masked number and address the service sent. This is the frame: it opens as
// every panel opens; its buttons come with its own flows.
#include <string>

#include "accountui/ui/DialogResetPassword.h"
#include "accountui/ui/PanelBase.h"

namespace KVPublic::OlSdk::Plinth::UI {

class ResetPasswordSelectMode : public PanelBase {
public:
    void Open() override {
        PanelBase::Open();
        DialogResetPassword::mode = DialogResetPassword::Mode::SelectMode;
    }
    virtual void Open(const std::string& acct, const std::string& mobile, const std::string& email) {
        Open();
        m_plainAccount = acct;
        m_encodedMobile = mobile;
        m_encodedEmail = email;
    }

protected:
    std::string m_plainAccount, m_encodedMobile, m_encodedEmail;
};

}  // namespace KVPublic::OlSdk::Plinth::UI

#pragma once
// KVPublic::OlSdk::Plinth::UI::RemindPanelRegisterSuccessfullyEmailWithoutActive: the notice after an
// overseas registration by mail, a panel of DialogRemind.
//
// Open(mail, password, canLogin) shows it with "TextMailDesc" = the translation of "{0}注册成功！" with the
// address, keeps the address and the password, and shows "ButtonLogin" exactly when canLogin. The login
// button (attached at the first Open, once) logs in with them (OLImplGS::LogInWithOrlan). The password is
// kept only while the notice can use it: the panel's or the reminder dialog's closing forgets it. Main
// thread only.
#include <string>

#include "accountui/ui/PanelBase.h"

namespace KVPublic::OlSdk::Plinth::UI {

class RemindPanelRegisterSuccessfullyEmailWithoutActive : public PanelBase {
public:
    using PanelBase::Open;
    virtual void Open(const std::string& mail, const std::string& password, bool canLogin);

    void Login(const std::string& acct, const std::string& pwd);
    const std::string& Account() const { return m_account; }
    bool HoldsPassword() const { return !m_password.empty(); }

protected:
    void OnDisabled() override;

private:
    std::string m_account, m_password;
    bool m_setUp = false;
};

}  // namespace KVPublic::OlSdk::Plinth::UI

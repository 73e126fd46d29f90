#pragma once
// KVPublic::OlSdk::Plinth::UI::RemindPanelRegisterSuccessfullyMobile: the notice after a registration by
// phone, a panel of DialogRemind. Open(olAcct, olPwd, canLogin) shows "TextDesc9" = the account and
// "注册成功！", "TextDesc10" = "该手机号可登录游戏和7315邮箱" (overseas "该手机号可登录游戏"), both
// translated, and "ButtonLogin" exactly when canLogin (the registration was opened from the login dialog).
// The login button, attached when the panel is created, logs in with the new account and its password
// (OLImplGS::LogInWithOrlan); the notice stays open. The password is kept only while the panel is shown:
// it is dropped when the notice closes. Main thread only.
#include <string>

#include "accountui/ui/PanelBase.h"

namespace KVPublic::OlSdk::Plinth::UI {

class RemindPanelRegisterSuccessfullyMobile : public PanelBase {
public:
    using PanelBase::Open;
    virtual void Open(const std::string& olAcct, const std::string& olPwd, bool canLogin);

protected:
    void OnCreate() override;
    void OnDisabled() override;

    std::string m_olAcct, m_olPwd;
    bool m_canLogin = false;
};

}  // namespace KVPublic::OlSdk::Plinth::UI

#pragma once
// KVPublic::OlSdk::Plinth::UI::RemindPanelFindPassword: the notice that a reset mail was sent, a panel of
// DialogRemind. Open(email) shows it with the address (as the service sent it, masked) in "TextAccount". Its
// "ButtonCheckMail2", attached when it is first shown, opens the address's webmail page in the system browser
// (Utilities::GetMailLoginUrl, which reads only the part after "@", so a masked address works), or toasts
// "抱歉!未找到对应的邮箱登录地址，请自己登录邮箱查看邮件！" when the table has none. Main thread only.
#include <string>

#include "accountui/ui/PanelBase.h"

namespace KVPublic::OlSdk::Plinth::UI {

class RemindPanelFindPassword : public PanelBase {
public:
    using PanelBase::Open;
    virtual void Open(const std::string& email);

protected:
    void OnCreate() override;

    std::string m_email;
};

}  // namespace KVPublic::OlSdk::Plinth::UI

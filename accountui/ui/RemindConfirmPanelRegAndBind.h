#pragma once
// KVPublic::OlSdk::Plinth::UI::RemindConfirmPanelRegAndBind: the question whether a mail address is right
// before a register-and-bind, a panel of DialogRemindConfirm. Open(acct) shows in "TextDesc3" the address in
// red ("<color=#D93C2FFF>…</color>", escaped so that it cannot open markup of its own), a line break and, in
// dark grey ("<color=#323232FF>…</color>"), the translated "请确认该邮箱地址是否正确". Main thread only.
#include <string>

#include "accountui/ui/PanelBase.h"

namespace KVPublic::OlSdk::Plinth::UI {

class RemindConfirmPanelRegAndBind : public PanelBase {
public:
    using PanelBase::Open;
    virtual void Open(const std::string& acct);

protected:
    std::string m_acct;
};

}  // namespace KVPublic::OlSdk::Plinth::UI

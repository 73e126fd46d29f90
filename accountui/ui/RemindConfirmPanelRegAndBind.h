#pragma once
// KVPublic::OlSdk::Plinth::UI::RemindConfirmPanelRegAndBind: the question whether a mail address is right
// before a register-and-bind; Open(acct) asks it for that address, a panel of DialogRemindConfirm. This is
// the frame: it opens as every panel opens; its texts and buttons come with its own flows.
#include <string>

#include "accountui/ui/PanelBase.h"

namespace KVPublic::OlSdk::Plinth::UI {

class RemindConfirmPanelRegAndBind : public PanelBase {
public:
    using PanelBase::Open;
    virtual void Open(const std::string& acct) {
        PanelBase::Open();
        m_acct = acct;
    }

protected:
    std::string m_acct;
};

}  // namespace KVPublic::OlSdk::Plinth::UI

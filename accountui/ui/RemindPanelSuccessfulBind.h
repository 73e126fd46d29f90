#pragma once
// KVPublic::OlSdk::Plinth::UI::RemindPanelSuccessfulBind: the notice after a successful bind; Open(account)
// shows it for the account bound, a panel of DialogRemind. This is the frame: it opens as every panel opens;
// its texts and buttons come with its own flows.
#include <string>

#include "accountui/ui/PanelBase.h"

namespace KVPublic::OlSdk::Plinth::UI {

class RemindPanelSuccessfulBind : public PanelBase {
public:
    using PanelBase::Open;
    virtual void Open(const std::string& account) {
        PanelBase::Open();
        m_account = account;
    }

protected:
    std::string m_account;
};

}  // namespace KVPublic::OlSdk::Plinth::UI

#pragma once
// KVPublic::OlSdk::Plinth::UI::RemindPanelFindPassword: the notice that a reset mail was sent; Open(email)
// shows it for the address, a panel of DialogRemind. This is the frame: it opens as every panel opens; its
// texts and buttons come with its own flows.
#include <string>

#include "accountui/ui/PanelBase.h"

namespace KVPublic::OlSdk::Plinth::UI {

class RemindPanelFindPassword : public PanelBase {
public:
    using PanelBase::Open;
    virtual void Open(const std::string& email) {
        PanelBase::Open();
        m_email = email;
    }

protected:
    std::string m_email;
};

}  // namespace KVPublic::OlSdk::Plinth::UI

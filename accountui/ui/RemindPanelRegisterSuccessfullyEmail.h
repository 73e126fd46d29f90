#pragma once
// KVPublic::OlSdk::Plinth::UI::RemindPanelRegisterSuccessfullyEmail: the notice after a mainland registration
// by mail (activate from the mail); Open(mail) shows it for the address, a panel of DialogRemind. This is the
// frame: it opens as every panel opens; its texts and buttons come with its own flows.
#include <string>

#include "accountui/ui/PanelBase.h"

namespace KVPublic::OlSdk::Plinth::UI {

class RemindPanelRegisterSuccessfullyEmail : public PanelBase {
public:
    using PanelBase::Open;
    virtual void Open(const std::string& mail) {
        PanelBase::Open();
        m_mail = mail;
    }

protected:
    std::string m_mail;
};

}  // namespace KVPublic::OlSdk::Plinth::UI

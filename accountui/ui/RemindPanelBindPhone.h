#pragma once
// KVPublic::OlSdk::Plinth::UI::RemindPanelBindPhone: the notice that a mail account already has a phone;
// Open(mobile) shows it for that number, a panel of DialogRemind. This is the frame: it opens as every panel
// opens; its texts and buttons come with its own flows.
#include <string>

#include "accountui/ui/PanelBase.h"

namespace KVPublic::OlSdk::Plinth::UI {

class RemindPanelBindPhone : public PanelBase {
public:
    using PanelBase::Open;
    virtual void Open(const std::string& mobile) {
        PanelBase::Open();
        m_mobile = mobile;
    }

protected:
    std::string m_mobile;
};

}  // namespace KVPublic::OlSdk::Plinth::UI

#pragma once
// KVPublic::OlSdk::Plinth::UI::RemindPanelBindPhone: the notice that a mail account already has a phone;
// Open(mobile) shows it for that number, a panel of DialogRemind: its label "TextDesc5" reads the translation
// of "你的Orlan帐号已经绑定手机{0}," with the number in place of {0}.
#include <string>

#include "accountui/ui/PanelBase.h"

namespace KVPublic::OlSdk::Plinth::UI {

class RemindPanelBindPhone : public PanelBase {
public:
    using PanelBase::Open;
    virtual void Open(const std::string& mobile);
};

}  // namespace KVPublic::OlSdk::Plinth::UI

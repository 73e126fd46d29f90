#pragma once
// KVPublic::OlSdk::Plinth::UI::BindPanelUnBound: the management panel shown when no account-system account is
// bound (a guest): the account to bind is typed into "ImageInputBg/InputFieldAccount" (overseas beside the
// area-code dropdown "ImageInputBg/DropdownAreaCode"), with the buttons "ButtonNext", "ButtonRegister1" and
// "ButtonChangeAccount".
//
// Open opens the panel, hides the dropdown and builds a new controller for the build (UnBoundTw overseas,
// with the dropdown; UnBoundCn otherwise; UnBoundBase.h), whose Init attaches the buttons; the previous
// controller goes (its actions hold it weakly and do nothing from then on). Close hides the panel; the
// controller's UnInit detaches the buttons and empties the input. Main thread only.
#include <memory>

#include "accountui/ui/PanelBase.h"
#include "accountui/ui/UnBoundBase.h"

namespace KVPublic::OlSdk::Plinth::UI {

class BindPanelUnBound : public PanelBase {
public:
    void Open() override;
    void Close() override;

private:
    std::shared_ptr<UnBoundBase> m_panelBase;
};

}  // namespace KVPublic::OlSdk::Plinth::UI

#pragma once
// KVPublic::OlSdk::Plinth::UI::PanelBase: the base of the panels inside a dialog. Open shows the panel and
// moves it to the last place among its siblings, so it is drawn over the dialog's other panels; Close hides
// it. Dialogs switch between their panels with DialogBase::GetPanel / OpenPanel.
#include "accountui/ui/OLDialogBehavior.h"
#include "engine/GameObject.h"

namespace KVPublic::OlSdk::Plinth::UI {

class PanelBase : public OLDialogBehavior {
public:
    void Open() override {
        OLDialogBehavior::Open();
        Owner().SetAsLastSibling();
    }
};

}  // namespace KVPublic::OlSdk::Plinth::UI

#pragma once
// KVPublic::OlSdk::Plinth::UI::DialogBind: the account-management dialog, on its bound panel (BindPanelBound)
// or its unbound panel (BindPanelUnBound); OLUIManager::OpenManageDialogDefault chooses the panel.
//
// When created its close button "ImageBg/PanelBindAccount/ButtonClose" gets Close as its action. Open opens
// the dialog and shows the logo of the build's variant ("ImageBg/PanelBindAccount/ImageLogo" on mainland
// builds, ".../ImageLogoTradi" overseas). Close closes it, then switches to the unbound panel (which closes
// every other panel) and closes that, so its controller lets its buttons go and empties the account input.
// Main thread only.
#include "accountui/ui/DialogBase.h"

namespace KVPublic::OlSdk::Plinth::UI {

class DialogBind : public DialogBase {
public:
    void Open() override;
    void Close() override;

protected:
    void OnCreate() override;
};

}  // namespace KVPublic::OlSdk::Plinth::UI

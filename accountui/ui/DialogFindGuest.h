#pragma once
// KVPublic::OlSdk::Plinth::UI::DialogFindGuest: the search for the device's guest roles, on its panels
// "PanelFindGuest/PanelFind" (PanelFind) and "PanelFindGuest/PanelRoleInfo" (PanelRoleInfo), with
// "PanelFindGuest/ButtonClose" (closes it; "PanelFindGuest/ButtonBack" gets nothing). Open switches to the
// find panel (which closes the role panel and so removes its rows) and opens it with the game's finder
// (OLDelegate::FindGuestAccountHandler); Close closes both panels.
#include "accountui/ui/DialogBase.h"

namespace KVPublic::OlSdk::Plinth::UI {

class DialogFindGuest : public DialogBase {
public:
    void Open() override;
    void Close() override;

protected:
    void OnFirstFrame() override;
};

}  // namespace KVPublic::OlSdk::Plinth::UI

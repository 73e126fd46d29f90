#pragma once
// KVPublic::OlSdk::Plinth::UI::DialogFindGuest: the search for the device's guest roles, on its panels
// "PanelFindGuest/PanelFind" (PanelFind) and "PanelFindGuest/PanelRoleInfo" (PanelRoleInfo). This is the
// dialog's frame: it opens, closes and switches panels as every dialog does; the search comes with its own
// flows.
#include "accountui/ui/DialogBase.h"

namespace KVPublic::OlSdk::Plinth::UI {

class DialogFindGuest : public DialogBase {};

}  // namespace KVPublic::OlSdk::Plinth::UI

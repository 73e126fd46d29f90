#pragma once
// KVPublic::OlSdk::Plinth::UI::DialogBind: the account-management dialog, on its bound panel (BindPanelBound)
// or its unbound panel (BindPanelUnBound). This is the dialog's frame: it opens, closes and switches panels
// as every dialog does; its controls come with its own flows.
#include "accountui/ui/DialogBase.h"

namespace KVPublic::OlSdk::Plinth::UI {

class DialogBind : public DialogBase {};

}  // namespace KVPublic::OlSdk::Plinth::UI

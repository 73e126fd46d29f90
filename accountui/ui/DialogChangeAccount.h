#pragma once
// KVPublic::OlSdk::Plinth::UI::DialogChangeAccount: the account-change dialog the store-review profile opens.
// This is the dialog's frame: it opens, closes and switches panels as every dialog does; its controls come
// with its own flows.
#include "accountui/ui/DialogBase.h"

namespace KVPublic::OlSdk::Plinth::UI {

class DialogChangeAccount : public DialogBase {};

}  // namespace KVPublic::OlSdk::Plinth::UI

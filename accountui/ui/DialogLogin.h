#pragma once
// KVPublic::OlSdk::Plinth::UI::DialogLogin: the account login dialog (an account and a password).
// This is the dialog's frame: it opens, closes and switches panels as every dialog does; its controls come
// with its own flows.
#include "accountui/ui/DialogBase.h"

namespace KVPublic::OlSdk::Plinth::UI {

class DialogLogin : public DialogBase {};

}  // namespace KVPublic::OlSdk::Plinth::UI

#pragma once
// KVPublic::OlSdk::Plinth::UI::DialogLoginChoice: the login-choice dialog (object "loginchoice"), the
// player's way in: a guest login or an account login. The mask stays hidden while it is the only open dialog.
// This is the dialog's frame: it opens, closes and switches panels as every dialog does; its controls come
// with its own flows.
#include "accountui/ui/DialogBase.h"

namespace KVPublic::OlSdk::Plinth::UI {

class DialogLoginChoice : public DialogBase {};

}  // namespace KVPublic::OlSdk::Plinth::UI

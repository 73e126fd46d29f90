#pragma once
// KVPublic::OlSdk::Plinth::UI::RemindPanelResetPassword: the notice after a successful reset by phone, a
// panel of DialogRemind, without behaviour of its own.
#include "accountui/ui/PanelBase.h"

namespace KVPublic::OlSdk::Plinth::UI {

class RemindPanelResetPassword : public PanelBase {};

}  // namespace KVPublic::OlSdk::Plinth::UI

#pragma once
// KVPublic::OlSdk::Plinth::UI::BindPanelUnBound: the management panel shown when no account-system account is
// bound. This is the frame: it opens and closes as every panel does; its controls come with its own flows.
#include "accountui/ui/PanelBase.h"

namespace KVPublic::OlSdk::Plinth::UI {

class BindPanelUnBound : public PanelBase {};

}  // namespace KVPublic::OlSdk::Plinth::UI

#pragma once
// KVPublic::OlSdk::Plinth::UI::RemindConfirmPanelVocieVerification: the question shown inside
// DialogRemindConfirm before a voice code is asked for; its text is the template's.
#include "accountui/ui/PanelBase.h"

namespace KVPublic::OlSdk::Plinth::UI {

class RemindConfirmPanelVocieVerification : public PanelBase {};

}  // namespace KVPublic::OlSdk::Plinth::UI

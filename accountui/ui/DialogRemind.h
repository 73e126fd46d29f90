#pragma once
// KVPublic::OlSdk::Plinth::UI::DialogRemind: the notice dialog. When created, its buttons
// "PanelRemind/ButtonBack" and "PanelRemind/ButtonClose" get a click action that closes it. Callers open it
// with OLUIManager::OpenDialog and show one of its notice panels with OpenPanel.
#include "accountui/ui/DialogBase.h"

namespace KVPublic::OlSdk::Plinth::UI {

class DialogRemind : public DialogBase {
protected:
    void OnCreate() override;
};

}  // namespace KVPublic::OlSdk::Plinth::UI

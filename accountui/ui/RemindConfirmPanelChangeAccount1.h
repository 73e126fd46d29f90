#pragma once
// KVPublic::OlSdk::Plinth::UI::RemindConfirmPanelChangeAccount1: the account-change question of the
// reminder-confirm dialog. SetTipButtonActive and SetTipContent only store the game's choice of the
// change-account tip (for every instance); it takes effect at the panel's next Open or tip click. This is the
// frame: it opens and closes as every panel does; its tip button comes with its own flows.
#include <string>
#include <utility>

#include "accountui/ui/PanelBase.h"

namespace KVPublic::OlSdk::Plinth::UI {

class RemindConfirmPanelChangeAccount1 : public PanelBase {
public:
    static void SetTipButtonActive(bool active) { tipButtonActive = active; }
    static void SetTipContent(std::string content) { tipContent = std::move(content); }
    static bool TipButtonActive() { return tipButtonActive; }
    static const std::string& TipContent() { return tipContent; }

private:
    static inline bool tipButtonActive = false;
    static inline std::string tipContent;
};

}  // namespace KVPublic::OlSdk::Plinth::UI

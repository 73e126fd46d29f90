#pragma once
// KVPublic::OlSdk::Plinth::UI::RemindConfirmPanelChangeAccount1: the warning inside the reminder-confirm
// dialog before a guest changes account. Its tip button "ButtonTips1" (attached when the component starts)
// toasts where guest roles can be found again: the game's text when it has set one, else the built-in tip
// "可在【系统】图标->【帐号管理】中找回≥10级的游客角色" as translated when the panel was created. Open shows
// the panel in front and the tip button exactly when it is switched on.
//
// SetTipButtonActive (on at start) and SetTipContent (empty at start) only store the game's choice, for every
// instance and the whole run; it takes effect at the next Open or tip click. Main thread only.
#include <string>
#include <utility>

#include "accountui/ui/PanelBase.h"

namespace KVPublic::OlSdk::Plinth::UI {

class RemindConfirmPanelChangeAccount1 : public PanelBase {
public:
    static constexpr const char* kBuiltInTip = "可在【系统】图标->【帐号管理】中找回≥10级的游客角色";

    static void SetTipButtonActive(bool active) { activeTipButton = active; }
    static void SetTipContent(std::string content) { customContent = std::move(content); }
    static bool TipButtonActive() { return activeTipButton; }
    static const std::string& TipContent() { return customContent; }

    void Open() override;

protected:
    void OnCreate() override;
    void OnFirstFrame() override;

private:
    static inline std::string defaultContent;
    static inline std::string customContent;
    static inline bool activeTipButton = true;
};

}  // namespace KVPublic::OlSdk::Plinth::UI

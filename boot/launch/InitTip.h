#pragma once
// InitTip: the buttons of the built-in quit-only dialog "Tip/Prefab/Tip" (shown when the first-run install or
// the start of the game fails). OnConfirm and OnClose both quit the application; the template's buttons call
// them as engine messages of the same names. When its dialog is made, the dialog reports itself
// (BootStatus::DialogShown, read as the launch dialog is: LaunchTip::ReadDialog).
#include "engine/Component.h"

class InitTip : public engine::Component {
public:
    InitTip();
    void OnConfirm();
    void OnClose();

protected:
    void OnCreate() override;
    void OnFirstFrame() override {}
};

#pragma once
// KVPublic::OlSdk::Plinth::UI::DialogRegist: the registration dialog, with its five panels: the two steps
// of registration by phone (RegisterPanelPhoneRegister, RegisterPanelPhoneRegister2) and the mail panels
// (RegisterPanelMailRegister, RegisterPanelMailRegister2, RegisterPanelMailRegisterTW). `mode` says which
// step was shown last (set by the panels when they open, never reset by closing). Open(flags) opens it and
// returns it; the flags are not the dialog's.
//
// When created, "PanelRegister/ButtonClose" closes it (OLUIManager::CloseDialog) and
// "PanelRegister/ButtonBack" follows the Back rule of `mode`: Level1 closes the dialog, Level2 opens phone
// step 1 again (its inputs as they were), Level3 opens mainland mail step 1 again.
//
// Close hides the dialog, then closes every panel, emptying the inputs of phone step 1 and of the mail
// panels (each panel's Close(true)) and the new password of phone step 2, so no password waits in a closed
// dialog for the next registration. Main thread only.
#include "accountui/ui/DialogBase.h"

namespace KVPublic::OlSdk::Plinth::UI {

class DialogRegist : public DialogBase {
public:
    enum class Mode { Level1 = 0, Level2 = 1, Level3 = 2 };
    static inline Mode mode = Mode::Level1;

    using DialogBase::Open;
    virtual DialogRegist* Open(bool regAndBind, bool normalBack, bool isOpenedByDialogLogin) {
        (void)regAndBind;
        (void)normalBack;
        (void)isOpenedByDialogLogin;
        DialogBase::Open();
        return this;
    }
    void Close() override;
    void OnBack();

protected:
    void OnCreate() override;
};

}  // namespace KVPublic::OlSdk::Plinth::UI

#pragma once
// KVPublic::OlSdk::Plinth::UI::DialogRegist: the registration dialog, with its five panels: the two steps
// of registration by phone (RegisterPanelPhoneRegister, RegisterPanelPhoneRegister2) and the mail panels
// (RegisterPanelMailRegister, RegisterPanelMailRegister2, RegisterPanelMailRegisterTW). `mode` says which
// step was shown last (set by the panels when they open, never reset by closing). Open(flags) opens it and
// returns it; the flags are not the dialog's. This is the dialog's frame: it opens, closes and switches
// panels as every dialog does; its buttons and the Back rule come with its own flows.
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
};

}  // namespace KVPublic::OlSdk::Plinth::UI

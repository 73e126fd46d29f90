#pragma once
// KVPublic::OlSdk::Plinth::UI::DialogResetPassword: the password-reset dialog, with its steps
// ResetPasswordPanelInputAccount (the account), ResetPasswordSelectMode (by phone or by mail) and
// Common::ResetPasswordPhoneNumber (by phone). `mode` says which step was shown last (set by the steps, never
// reset by closing). Open shows the dialog on its account step, empty. This is the dialog's frame: its
// buttons and the Back rule come with its own flows.
#include "accountui/ui/DialogBase.h"

namespace KVPublic::OlSdk::Plinth::UI {

class DialogResetPassword : public DialogBase {
public:
    enum class Mode { InputAccount = 0, SelectMode = 1, InputPhone = 2, InputNewPassword = 3 };
    static inline Mode mode = Mode::InputAccount;

    void Open() override;
};

}  // namespace KVPublic::OlSdk::Plinth::UI

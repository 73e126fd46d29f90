#pragma once
// KVPublic::OlSdk::Plinth::UI::DialogResetPassword: the password-reset dialog, with its steps
// ResetPasswordPanelInputAccount (the account), ResetPasswordSelectMode (by phone or by mail) and
// Common::ResetPasswordPhoneNumber (by phone). `mode` says which step was shown last (set by the steps, never
// reset by closing).
//
// Open shows the dialog on its account step, empty (every opening builds the step's controller anew); Close
// hides it, then closes the account step (captcha hidden, input emptied), the choice and the phone step, in
// this order. The buttons of "PanelResetPassword", attached when it is first shown: ButtonClose closes it;
// ButtonBack goes back by `mode`: from the account step the dialog closes, from the choice or the phone
// number an empty account step opens, from the new password the phone step shows again
// (ResetPasswordPhoneNumber::BackToInputMobileFromInputNewPassword). Main thread only.
#include "accountui/ui/DialogBase.h"

namespace KVPublic::OlSdk::Plinth::UI {

class DialogResetPassword : public DialogBase {
public:
    enum class Mode { InputAccount = 0, SelectMode = 1, InputPhone = 2, InputNewPassword = 3 };
    static inline Mode mode = Mode::InputAccount;

    void Open() override;
    void Close() override;
    // The back button's rule.
    void Back();

protected:
    void OnCreate() override;
};

}  // namespace KVPublic::OlSdk::Plinth::UI

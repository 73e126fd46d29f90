/*
 * Moves the password reset between its steps, which are panels of this dialog. The panels record
 * in the static mode which of them was shown last; the code here just reads it, to decide where
 * Back leads.
 */
#include "accountui/ui/DialogResetPassword.h"

#include "accountui/ui/DialogControls.h"
#include "accountui/ui/ResetPasswordPanelInputAccount.h"
#include "accountui/ui/ResetPasswordPhoneNumber.h"
#include "accountui/ui/ResetPasswordSelectMode.h"
#include "engine/ui/Selectable.h"

namespace KVPublic::OlSdk::Plinth::UI {

void DialogResetPassword::Open() {
    DialogBase::Open();
    GetPanel<ResetPasswordPanelInputAccount>()->Open();
}

// Closes the three steps without asking mode, so a step that was left earlier is cleared along
// with the one on show.
void DialogResetPassword::Close() {
    DialogBase::Close();
    GetPanel<ResetPasswordPanelInputAccount>()->Close();
    GetPanel<ResetPasswordSelectMode>()->Close();
    GetPanel<Common::ResetPasswordPhoneNumber>()->Close();
}

void DialogResetPassword::Back() {
    switch (mode) {
        case Mode::InputAccount:
            Close();
            break;
        case Mode::SelectMode:
        // The phone number shares the rule of the choice, so going back from it skips the choice
        // even when the player came through it.
        case Mode::InputPhone:
            GetPanel<ResetPasswordPanelInputAccount>()->Open();
            break;
        case Mode::InputNewPassword:
            // The new password belongs to the phone panel, so that panel makes this step back
            // itself.
            GetPanel<Common::ResetPasswordPhoneNumber>()->BackToInputMobileFromInputNewPassword();
            break;
    }
}

void DialogResetPassword::OnCreate() {
    engine::Ref<DialogResetPassword> self(this);
    ControlAt<engine::ui::Button>(Owner(), "PanelResetPassword/ButtonBack")->onClick.AddListener([self] {
        if (DialogResetPassword* d = self.get()) d->Back();
    });
    ControlAt<engine::ui::Button>(Owner(), "PanelResetPassword/ButtonClose")->onClick.AddListener([self] {
        if (DialogResetPassword* d = self.get()) d->Close();
    });
}

}  // namespace KVPublic::OlSdk::Plinth::UI

#include "accountui/ui/DialogResetPassword.h"

#include "accountui/ui/ResetPasswordPanelInputAccount.h"

namespace KVPublic::OlSdk::Plinth::UI {

void DialogResetPassword::Open() {
    DialogBase::Open();
    GetPanel<ResetPasswordPanelInputAccount>()->Open();
}

}  // namespace KVPublic::OlSdk::Plinth::UI

/*
 * Routes Back between the registration steps and clears what was typed when the dialog closes. The
 * step is a static shared by all instances, written by the panels and read here by OnBack. Closing
 * visits the panels through GetPanel, so each visit also closes the others.
 */
#include "accountui/ui/DialogRegist.h"

#include "accountui/ui/DialogControls.h"
#include "accountui/ui/OLUIManager.h"
#include "accountui/ui/RegisterPanelMailRegister.h"
#include "accountui/ui/RegisterPanelMailRegister2.h"
#include "accountui/ui/RegisterPanelMailRegisterTW.h"
#include "accountui/ui/RegisterPanelPhoneRegister.h"
#include "accountui/ui/RegisterPanelPhoneRegister2.h"
#include "engine/ui/Selectable.h"

namespace KVPublic::OlSdk::Plinth::UI {

namespace {

// Takes panel T and closes it, emptying its inputs where the panel can.
template <class T>
void CloseEmptied(DialogRegist& dialog) {
    T* panel = dialog.GetPanel<T>();
    // Decided at compile time: a panel whose Close accepts a bool is emptied, any other gets its
    // plain Close.
    if constexpr (requires { panel->Close(true); })
        panel->Close(true);
    else
        panel->Close();
}

}  // namespace

void DialogRegist::OnCreate() {
    engine::Ref<DialogRegist> self(this);
    ControlAt<engine::ui::Button>(Owner(), "PanelRegister/ButtonBack")->onClick.AddListener([self] {
        if (DialogRegist* d = self.get()) d->OnBack();
    });
    ControlAt<engine::ui::Button>(Owner(), "PanelRegister/ButtonClose")->onClick.AddListener([] {
        OLUIManager::CloseDialog<DialogRegist>();
    });
}

void DialogRegist::OnBack() {
    // With mode at Level3, Back opens mail step 1, and the switch to it closes the panel that was
    // showing.
    switch (mode) {
        case Mode::Level1:
            Close();
            break;
        case Mode::Level2:
            OLUIManager::GetDialog<DialogRegist>()->GetPanel<RegisterPanelPhoneRegister>()->Open();
            break;
        case Mode::Level3:
            OLUIManager::GetDialog<DialogRegist>()->GetPanel<RegisterPanelMailRegister>()->Open();
            break;
    }
}

// Every panel type named here must exist in the template: a missing one raises NotFound, and the
// panels after it are not emptied.
void DialogRegist::Close() {
    DialogBase::Close();
    CloseEmptied<RegisterPanelPhoneRegister>(*this);
    CloseEmptied<RegisterPanelMailRegister2>(*this);
    CloseEmptied<RegisterPanelMailRegister>(*this);
    CloseEmptied<RegisterPanelMailRegister2>(*this);
    CloseEmptied<RegisterPanelMailRegisterTW>(*this);
    // The switches above have already closed phone step 2 as one of the other panels, so only its
    // password is left to clear.
    GetPanel<RegisterPanelPhoneRegister2>()->ClearPassword();
}

}  // namespace KVPublic::OlSdk::Plinth::UI

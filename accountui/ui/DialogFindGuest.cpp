/*
 * Runs the guest search by pairing the find panel with the game's search handler, and tidies both
 * panels on closing.
 */
#include "accountui/ui/DialogFindGuest.h"

#include "accounts/olsdk/OLDelegate.h"
#include "accountui/ui/DialogControls.h"
#include "accountui/ui/PanelFind.h"
#include "accountui/ui/PanelRoleInfo.h"
#include "engine/GameObject.h"
#include "engine/ui/Selectable.h"

namespace KVPublic::OlSdk::Plinth::UI {

void DialogFindGuest::OnFirstFrame() {
    engine::Ref<DialogFindGuest> self(this);
    ControlAt<engine::ui::Button>(Owner(), "PanelFindGuest/ButtonClose")->onClick.AddListener([self] {
        if (DialogFindGuest* d = self.get()) d->Close();
    });
}

void DialogFindGuest::Open() {
    DialogBase::Open();
    // The handler is read at each opening, so one assigned later is used from the next Open on.
    GetPanel<PanelFind>()->Open(OLDelegate::FindGuestAccountHandler);
}

void DialogFindGuest::Close() {
    DialogBase::Close();
    // A direct lookup instead of GetPanel: a missing panel is skipped, not raised, and no panel
    // switch takes place.
    if (auto* find = Owner().GetComponentInChildren<PanelFind>(true)) find->Close();
    if (auto* roles = Owner().GetComponentInChildren<PanelRoleInfo>(true)) roles->Close();
}

}  // namespace KVPublic::OlSdk::Plinth::UI

/*
 * Lets the player dismiss a notice: whichever of its two buttons exist are wired to Close, once,
 * at creation.
 */
#include "accountui/ui/DialogRemind.h"

#include "engine/GameObject.h"
#include "engine/ui/Selectable.h"

namespace KVPublic::OlSdk::Plinth::UI {

void DialogRemind::OnCreate() {
    engine::Ref<DialogRemind> self(this);
    for (const char* path : {"PanelRemind/ButtonBack", "PanelRemind/ButtonClose"}) {
        engine::GameObject* o = Owner().Find(path);
        auto* button = o ? o->GetComponent<engine::ui::Button>() : nullptr;
        // A layout without one of the buttons is accepted, and the other is still attached.
        if (!button) continue;
        button->onClick.AddListener([self] {
            if (DialogRemind* d = self.get()) d->Close();
        });
    }
}

}  // namespace KVPublic::OlSdk::Plinth::UI

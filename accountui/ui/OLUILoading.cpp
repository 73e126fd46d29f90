/*
 * Runs the loading spinner along with the dialog, looking its animator up again on each opening
 * and closing; without one the dialog still opens and closes.
 */
#include "accountui/ui/OLUILoading.h"

#include "engine/GameObject.h"
#include "engine/anim/Animator.h"

namespace KVPublic::OlSdk::Plinth::UI {

engine::Animator* OLUILoading::Spinner() const {
    engine::GameObject* spinner = Owner().Find(kSpinnerPath);
    return spinner ? spinner->GetComponent<engine::Animator>() : nullptr;
}

void OLUILoading::Open() {
    DialogBase::Open();
    // Close leaves the animator disabled, so a reopening enables it before playing.
    if (engine::Animator* spinner = Spinner()) {
        if (!spinner->Enabled()) spinner->Enabled(true);
        spinner->Play(kSpinState);
    }
}

void OLUILoading::Close() {
    DialogBase::Close();
    if (engine::Animator* spinner = Spinner()) spinner->Enabled(false);
}

}  // namespace KVPublic::OlSdk::Plinth::UI

/*
 * Runs one search for guest roles from the button press to either the role list or the not-found
 * toast. OnBtnFindClick numbers the search and passes that number along with the request, and the
 * answer is dropped unless the number is still current. Open and NotFound both restore the idle
 * look.
 */
#include "accountui/ui/PanelFind.h"

#include "accountui/ui/DialogControls.h"
#include "accountui/ui/DialogFindGuest.h"
#include "accountui/ui/OLUIManager.h"
#include "accountui/ui/PanelRoleInfo.h"
#include "accountui/widgets/WidgetTexts.h"
#include "engine/GameObject.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Selectable.h"

namespace KVPublic::OlSdk::Plinth::UI {

namespace {

void Show(engine::GameObject& panel, const char* name, bool shown) {
    if (engine::GameObject* o = panel.Find(name)) o->SetActive(shown);
}

}  // namespace

void PanelFind::OnFirstFrame() {
    engine::Ref<PanelFind> self(this);
    ControlAt<engine::ui::Button>(Owner(), "ButtonFind")->onClick.AddListener([self] {
        if (PanelFind* panel = self.get()) panel->OnBtnFindClick();
    });
}

void PanelFind::Open() {
    PanelBase::Open();
    Show(Owner(), "ButtonFind", true);
    Show(Owner(), "ImageSearching", false);
}

void PanelFind::Close() {
    PanelBase::Close();
    ++m_generation;  // an answer still to come belongs to a search the player left
}

void PanelFind::OnBtnFindClick() {
    // Raising the number here also makes an earlier search that is still unanswered out of date.
    const uint64_t generation = ++m_generation;
    Show(Owner(), "ButtonFind", false);
    if (engine::GameObject* image = Owner().Find("ImageSearching")) {
        image->SetActive(true);
        if (auto* animator = image->GetComponent<engine::Animator>()) animator->Play("loading");
    }
    // Without a finder the search still shows its image for kNotFoundSeconds and ends like an
    // empty answer.
    if (!m_findGuestAccountHandler) {
        StartRoutine(NotFound());
        return;
    }
    engine::Ref<PanelFind> self(this);
    // A copy: the finder may reopen the dialog, and with it this panel, before it returns.
    auto finder = m_findGuestAccountHandler;
    finder([self, generation](std::vector<GuestAccountData> list) {
        PanelFind* panel = self.get();
        // The panel may be gone or closed, or a newer search begun, by the time the answer comes.
        if (!panel || panel->m_generation != generation) return;
        panel->FindGuestAccountCallback(list);
    });
}

void PanelFind::FindGuestAccountCallback(const std::vector<GuestAccountData>& list) {
    if (list.empty()) {
        StartRoutine(NotFound());
        return;
    }
    auto* dialog = OLUIManager::OpenDialog<DialogFindGuest>();
    dialog->GetPanel<PanelRoleInfo>()->Open(list);
    // Close raises the generation, so a second answer from the same search is ignored.
    Close();
}

engine::Routine PanelFind::NotFound() {
    co_await engine::Seconds{kNotFoundSeconds};
    Common::Toast("没有找到游客角色");
    Show(Owner(), "ButtonFind", true);
    Show(Owner(), "ImageSearching", false);
}

}  // namespace KVPublic::OlSdk::Plinth::UI

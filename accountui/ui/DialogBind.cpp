/*
 * Picks the logo and resets the panels around the base dialog's opening and closing, with lookups
 * that tolerate missing template objects.
 */
#include "accountui/ui/DialogBind.h"

#include "accounts/olsdk/OLConfig.h"
#include "accountui/ui/BindPanelUnBound.h"
#include "engine/GameObject.h"
#include "engine/ui/Selectable.h"

namespace KVPublic::OlSdk::Plinth::UI {

void DialogBind::OnCreate() {
    engine::GameObject* o = Owner().Find("ImageBg/PanelBindAccount/ButtonClose");
    auto* button = o ? o->GetComponent<engine::ui::Button>() : nullptr;
    if (!button) return;
    // The handler keeps a Ref instead of `this` and tests it at click time, so a click after the
    // dialog is gone does nothing.
    engine::Ref<DialogBind> self(this);
    button->onClick.AddListener([self] {
        if (DialogBind* d = self.get()) d->Close();
    });
}

void DialogBind::Open() {
    DialogBase::Open();
    if (engine::GameObject* logo = Owner().Find("ImageBg/PanelBindAccount/ImageLogo"))
        logo->SetActive(!OLConfig::IsOverseaVersion);
    if (engine::GameObject* logo = Owner().Find("ImageBg/PanelBindAccount/ImageLogoTradi"))
        logo->SetActive(OLConfig::IsOverseaVersion);
}

void DialogBind::Close() {
    DialogBase::Close();
    // The switch closes the other panels but leaves the one it returns untouched, hence the
    // explicit Close.
    GetPanel<BindPanelUnBound>()->Close();
}

}  // namespace KVPublic::OlSdk::Plinth::UI

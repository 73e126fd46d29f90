/*
 * Shows the change-account warning and toasts a tip on request. The texts and the switch are
 * static, so every instance shares them; the click reads the texts, while Open() reads the switch.
 */
#include "accountui/ui/RemindConfirmPanelChangeAccount1.h"

#include "accountui/AccountTexts.h"
#include "engine/Errors.h"
#include "engine/GameObject.h"
#include "engine/ui/Selectable.h"

namespace KVPublic::OlSdk::Plinth::UI {

namespace {

engine::ui::Button* TipButton(const engine::GameObject& panel) {
    engine::GameObject* o = panel.Find("ButtonTips1");
    auto* button = o ? o->GetComponent<engine::ui::Button>() : nullptr;
    if (!button) throw engine::NotFound("The change-account warning has no tip button");
    return button;
}

}  // namespace

void RemindConfirmPanelChangeAccount1::OnCreate() {
    defaultContent = AccountTexts::GetLan(kBuiltInTip);
}

void RemindConfirmPanelChangeAccount1::OnFirstFrame() {
    // The lambda captures nothing: it picks the text at click time, so content set after
    // attachment is still used.
    TipButton(Owner())->onClick.AddListener(
        [] { PopMsg(customContent.empty() ? defaultContent : customContent, kToastSeconds); });
}

void RemindConfirmPanelChangeAccount1::Open() {
    PanelBase::Open();
    TipButton(Owner())->Owner().SetActive(activeTipButton);
}

}  // namespace KVPublic::OlSdk::Plinth::UI

/*
 * Turns one dialog object into a reusable confirm/cancel question. Each Open relabels both
 * buttons, hands the confirm action to a countdown component on the confirm button and puts the
 * cancel action into the cancel button's own listener list. The two sides are therefore reset
 * differently: Reg sets the confirm action anew, while the cancel list is emptied in Close.
 */
#include "accountui/ui/DialogRemindConfirm.h"

#include "accountui/common/ButtonCountdownConfirm.h"
#include "engine/Errors.h"
#include "engine/GameObject.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace KVPublic::OlSdk::Plinth::UI {

// Throws instead of returning null, so Open uses both buttons unchecked. Close does its own lookup
// and tolerates a button that is not there.
engine::ui::Button* DialogRemindConfirm::ButtonAt(const char* path) const {
    engine::GameObject* o = Owner().Find(path);
    auto* button = o ? o->GetComponent<engine::ui::Button>() : nullptr;
    if (!button) throw engine::NotFound(std::string("The reminder-confirm dialog has no button ") + path);
    return button;
}

void DialogRemindConfirm::SetButtonContent(engine::ui::Button* button, const std::string& text) {
    if (auto* label = button->Owner().GetComponentInChildren<engine::ui::Text>(true)) label->SetText(text);
}

DialogRemindConfirm* DialogRemindConfirm::Open(std::function<void()> confirmAction,
                                               std::function<void()> cancleAction,
                                               bool RemindConfirmPanelChangeAccount1,
                                               const std::string& confirmText,
                                               const std::string& cancleText) {
    DialogBase::Open();
    engine::ui::Button* confirm = ButtonAt("PanelRemind/ButtonConfirm");
    engine::ui::Button* cancel = ButtonAt("PanelRemind/ButtonCancel");
    SetButtonContent(confirm, confirmText);
    SetButtonContent(cancel, cancleText);
    // Reopening finds the component added the first time, so countdowns do not pile up on the
    // button.
    auto* countdown = confirm->Owner().GetOrAddComponent<Common::ButtonCountdownConfirm>();
    countdown->Reg(std::move(confirmAction), RemindConfirmPanelChangeAccount1 ? kCountdownSeconds : 0);
    // An empty function is not registered, because calling an empty std::function throws.
    if (cancleAction) cancel->onClick.AddListener(std::move(cancleAction));
    confirm->Owner().SetActive(true);
    cancel->Owner().SetActive(true);
    return this;
}

void DialogRemindConfirm::Close() {
    // Without the removal below, a cancel click in the next question would also run this one's
    // action.
    DialogBase::Close();
    engine::GameObject* o = Owner().Find("PanelRemind/ButtonCancel");
    if (auto* cancel = o ? o->GetComponent<engine::ui::Button>() : nullptr)
        cancel->onClick.RemoveAllListeners();
}

}  // namespace KVPublic::OlSdk::Plinth::UI

/*
 * Ties a clear button's visibility and click to one input field. Reg can be called again for
 * another field, but listeners on the earlier field stay there.
 */
#include "accountui/widgets/ButtonEmptyInput.h"

namespace KVPublic::OlSdk::Plinth::UI::Common {

void ButtonEmptyInput::Reg(engine::ui::InputField& input) {
    // The listener below reacts only to changes, so the starting visibility is set from the
    // current text.
    Owner().SetActive(!input.Text().empty());
    input.onValueChanged.RemoveAllListeners();
    engine::ui::Button* button = Button();
    if (button) button->onClick.RemoveAllListeners();
    engine::Ref<engine::GameObject> self(&Owner());
    input.onValueChanged.AddListener([self](const std::string& text) {
        if (engine::GameObject* o = self.get()) o->SetActive(!text.empty());
    });
    // Without a Button the object still shows and hides with the text; it just cannot clear it.
    if (!button) return;
    engine::Ref<engine::ui::InputField> field(&input);
    button->onClick.AddListener([field] {
        if (engine::ui::InputField* f = field.get()) f->Text("");
    });
}

bool ButtonEmptyInput::Interactable() const {
    engine::ui::Button* button = Button();
    return button && button->Interactable();
}

void ButtonEmptyInput::Interactable(bool on) {
    if (engine::ui::Button* button = Button()) button->Interactable(on);
}

}  // namespace KVPublic::OlSdk::Plinth::UI::Common

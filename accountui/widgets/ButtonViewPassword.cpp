/*
 * Switches a text field between plain and masked characters. m_show is the one state behind both
 * the icon and the field: Show sets it and swaps the two images, and UpdateInputField carries it
 * over to the field, so a change has to go through them in that order.
 */
#include "accountui/widgets/ButtonViewPassword.h"

#include "engine/ui/Selectable.h"

namespace KVPublic::OlSdk::Plinth::UI::Common {

void ButtonViewPassword::Reg(engine::ui::InputField& input) {
    m_input = engine::Ref<engine::ui::InputField>(&input);
    if (auto* button = GetComponent<engine::ui::Button>()) {
        button->onClick.RemoveAllListeners();
        engine::Ref<ButtonViewPassword> self(this);
        // The listener holds the component weakly, so a click after its destruction does nothing.
        button->onClick.AddListener([self] {
            if (ButtonViewPassword* b = self.get()) b->OnClick();
        });
    }
    UpdateInputField();
}

void ButtonViewPassword::OnFirstFrame() {
    Show(false);
}

void ButtonViewPassword::Show(bool show) {
    m_show = show;
    if (engine::GameObject* shown = Owner().Find("ImageShowPassword")) shown->SetActive(show);
    if (engine::GameObject* hidden = Owner().Find("ImageHiddenPassword")) hidden->SetActive(!show);
}

void ButtonViewPassword::UpdateInputField() {
    engine::ui::InputField* input = m_input.get();
    // Covers both the time before Reg and a field destroyed since.
    if (!input) return;
    input->contentType = m_show ? engine::ui::InputField::ContentType::Standard
                                : engine::ui::InputField::ContentType::Password;
    input->ForceLabelUpdate();
}

void ButtonViewPassword::OnClick() {
    Show(!m_show);
    UpdateInputField();
}

}  // namespace KVPublic::OlSdk::Plinth::UI::Common

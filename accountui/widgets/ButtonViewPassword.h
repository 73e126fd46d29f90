#pragma once
// KVPublic::OlSdk::Plinth::UI::Common::ButtonViewPassword: the show-password button of a password field.
// Reg(field) keeps the field, replaces the button's click actions with OnClick and applies the current state;
// when it starts, Show is false. Show true shows the child "ImageShowPassword" and the field's text as typed,
// false the child "ImageHiddenPassword" and masked characters; the field's label is refreshed at once. Until
// Reg the button has no action and no field (inert).
#include "engine/GameObject.h"
#include "engine/ui/InputField.h"

namespace KVPublic::OlSdk::Plinth::UI::Common {

class ButtonViewPassword : public engine::Component {
public:
    void Reg(engine::ui::InputField& input);
    bool Show() const { return m_show; }
    void Show(bool show);
    void UpdateInputField();
    void OnClick();

protected:
    void OnFirstFrame() override;

private:
    engine::Ref<engine::ui::InputField> m_input;
    bool m_show = false;
};

}  // namespace KVPublic::OlSdk::Plinth::UI::Common

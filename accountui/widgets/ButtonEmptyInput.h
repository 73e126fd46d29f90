#pragma once
// KVPublic::OlSdk::Plinth::UI::Common::ButtonEmptyInput: the clear button of an input field. Reg(field)
// shows the button exactly while the field's text is not empty and makes a click empty the field; it removes
// every value-changed action of the field (template calls included) and every click action of the button
// first, so a widget listening to the same field (InputAccount in AccountMode) is set up after it.
#include "engine/GameObject.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"

namespace KVPublic::OlSdk::Plinth::UI::Common {

class ButtonEmptyInput : public engine::Component {
public:
    void Reg(engine::ui::InputField& input);
    bool Interactable() const;
    void Interactable(bool on);

private:
    engine::ui::Button* Button() const { return GetComponent<engine::ui::Button>(); }
};

}  // namespace KVPublic::OlSdk::Plinth::UI::Common

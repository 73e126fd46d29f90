#pragma once
// The controls of an account dialog, looked up by their child path below the dialog's object each time they
// are needed (inactive objects included). A control the template lacks is an engine::NotFound naming the
// dialog, the path and the kind, for the guard of the hook or handler that asked. Main thread only.
#include <initializer_list>
#include <string>
#include <string_view>
#include <typeinfo>

#include "engine/Errors.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/ui/InputField.h"

namespace KVPublic::OlSdk::Plinth::UI {

template <class T>
T* ControlAt(const engine::GameObject& dialog, std::string_view path) {
    engine::GameObject* o = dialog.Find(path);
    T* control = o ? o->GetComponent<T>() : nullptr;
    if (!control)
        throw engine::NotFound("The dialog " + dialog.Name() + " has no " +
                               engine::DottedTypeName(typeid(T)) + " at " + std::string(path));
    return control;
}

// Empties the inputs at `paths` below the dialog; one the template lacks is skipped, so a closing that
// empties its inputs never fails.
inline void EmptyInputs(const engine::GameObject& dialog, std::initializer_list<std::string_view> paths) {
    for (std::string_view path : paths)
        if (engine::GameObject* o = dialog.Find(path))
            if (auto* input = o->GetComponent<engine::ui::InputField>()) input->Text("");
}

}  // namespace KVPublic::OlSdk::Plinth::UI

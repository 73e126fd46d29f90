#pragma once
// The controls of an account dialog, looked up by their child path below the dialog's object each time they
// are needed (inactive objects included). A control the template lacks is an engine::NotFound naming the
// dialog, the path and the kind, for the guard of the hook or handler that asked. Main thread only.
#include <string>
#include <string_view>
#include <typeinfo>

#include "engine/Errors.h"
#include "engine/GameObject.h"
#include "engine/Object.h"

namespace KVPublic::OlSdk::Plinth::UI {

template <class T>
T* ControlAt(const engine::GameObject& dialog, std::string_view path) {
    engine::GameObject* o = dialog.Find(path);
    T* control = o ? o->GetComponent<T>() : nullptr;
    if (!control)
        throw engine::NotFound("The dialog " + dialog.Name() + " has no " + engine::DottedTypeName(typeid(T)) +
                               " at " + std::string(path));
    return control;
}

}  // namespace KVPublic::OlSdk::Plinth::UI

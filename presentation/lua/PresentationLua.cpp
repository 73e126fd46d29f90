/*
 * Registers the command console with a Lua state, together with the engine UI types its fields
 * expose. The engine binding runs first, then the UI types, then CommandManager, so each type is
 * known before another one refers to it. Property accessors translate between the console's
 * reference fields and the plain pointers that Lua exchanges.
 */
#include "presentation/lua/PresentationLua.h"

#include "engine/GameObject.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "lua/EngineLua.h"
#include "lua/Lua.h"
#include "presentation/CommandManager.h"

void BindPresentation(lua::State& state) {
    using lua::Publish;
    lua::BindEngine(state);  // the console's fields are scene objects and components
    // Selectable has to precede InputField, which names it as its base; both rest on
    // engine::Component from the call above.
    lua::Class<engine::ui::Selectable, engine::Component>(state, "engine.ui.Selectable", Publish::Hidden);
    lua::Class<engine::ui::InputField, engine::ui::Selectable>(state, "engine.ui.InputField",
                                                               Publish::Hidden);
    lua::Class<engine::ui::RectTransform, engine::Component>(state, "engine.ui.RectTransform",
                                                             Publish::Hidden);

    // Instance is asked for on each read, so scripts see the console that is current then, and it
    // has no setter. The four fields are read through get() and written by assigning the pointer
    // back to the reference.
    lua::Class<CommandManager, engine::Component>(state, "CommandManager")
        .StaticProperty("Instance", []() { return CommandManager::Instance(); })
        .Function("Open", &CommandManager::Open)
        .Function("Close", &CommandManager::Close)
        .Function("SetCommand", &CommandManager::SetCommand)
        .Function("Execute", &CommandManager::Execute)
        .Property(
            "inputGO", [](CommandManager& m) { return m.inputGO.get(); },
            [](CommandManager& m, engine::GameObject* v) { m.inputGO = v; })
        .Property(
            "inputField", [](CommandManager& m) { return m.inputField.get(); },
            [](CommandManager& m, engine::ui::InputField* v) { m.inputField = v; })
        .Property(
            "cmdTipsGO", [](CommandManager& m) { return m.cmdTipsGO.get(); },
            [](CommandManager& m, engine::GameObject* v) { m.cmdTipsGO = v; })
        .Property(
            "cmdTipsContainer", [](CommandManager& m) { return m.cmdTipsContainer.get(); },
            [](CommandManager& m, engine::ui::RectTransform* v) { m.cmdTipsContainer = v; });
}

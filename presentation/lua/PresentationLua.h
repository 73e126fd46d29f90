#pragma once
// What the Lua scripts see of the presentation components and developer tools:
//
//   CommandManager.Instance            the live console (nil when there is none)
//   console:Open()  console:Close()    show / hide the input panel
//   console:SetCommand(line)           set the input's text
//   console:Execute()                  run the input's text (errors of the command are Lua errors)
//   console.inputGO  console.inputField  console.cmdTipsGO  console.cmdTipsContainer   read and write
//   console == nil                     true once the console has been destroyed
//
// The engine types of the fields are bound without global names ("engine.GameObject", "engine.ui.InputField",
// "engine.ui.RectTransform", with their bases) unless a binding of the engine has bound them already; bind
// the engine's own types first when both are used.
namespace lua {
class State;
}

void BindPresentation(lua::State& state);

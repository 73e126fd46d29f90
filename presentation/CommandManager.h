#pragma once
// CommandManager: the developer command console. The game manager clones it at start from the built-in
// template "Command/CommandTool" as the root object "CommandTool"; the template sets the fields below, lays
// out the panel and decides whether the input starts visible (the shipped template keeps it hidden).
//
// Waking: the singleton's creation step (a second console destroys its own object), then the object is kept
// alive across scene loads. Starting (its first frame): every command of CommandExecutor is registered under
// its exact name, and per command a copy of the row template `cmdTipsGO` goes under `cmdTipsContainer` at
// anchored y = -50 n - 30 (x kept) with the command's description and default line; the container's height
// becomes 50 n + 20 (its width kept). Without a row template or container the rows are left out (one
// warning) and the commands still work.
//
// Execute: the engine warning "Execute Command : " + the input's text (also when empty); an empty text stops
// there. The text is trimmed of white space at both ends and split at every ":"; the first piece names the
// command ("Command not found : " + name as a warning when none has it). The arguments are the second piece
// split at every "," when the split gave exactly two pieces, else none; a count that does not fit the
// command is an engine::ArgumentError and nothing runs (from a button click the UI logs it; from Lua it is a
// Lua error).
//
// The panel's buttons reach the console by the engine messages "Execute", "Open" and "Close" to its object.
// Lua sees Open, Close, SetCommand, Execute, the four fields and Instance (presentation/lua/). Main thread
// only.
#include <map>
#include <string>

#include "engine/Object.h"
#include "framework/MonoSingleton.h"
#include "presentation/CommandExecutor.h"

namespace engine {
class GameObject;
class FieldVisitor;
}  // namespace engine
namespace engine::ui {
class InputField;
class RectTransform;
}  // namespace engine::ui

class CommandManager : public VAvivozozo::MonoSingleton<CommandManager> {
public:
    engine::Ref<engine::GameObject> inputGO;
    engine::Ref<engine::ui::InputField> inputField;
    engine::Ref<engine::GameObject> cmdTipsGO;
    engine::Ref<engine::ui::RectTransform> cmdTipsContainer;

    // Show and hide the input panel.
    void Open();
    void Close();
    // Sets the input's text.
    void SetCommand(const std::string& cmd);
    void Execute();

    // The commands by name, filled when the console starts.
    const std::map<std::string, const CommandExecutor::Command*>& Methods() const { return m_Methods; }

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnCreate() override;
    void OnFirstFrame() override;

private:
    void BuildCommandList();

    std::map<std::string, const CommandExecutor::Command*> m_Methods;
};

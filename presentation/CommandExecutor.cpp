/*
 * Holds the console's command table and runs its entries. Invoke checks the argument count and
 * calls the entry's body, which reaches Lua through the state that the installed source supplies.
 */
#include "presentation/CommandExecutor.h"

#include <utility>

#include "engine/Errors.h"
#include "lua/Lua.h"

namespace {

CommandExecutor::MainStateSource& Source() {
    static CommandExecutor::MainStateSource source;
    return source;
}

}  // namespace

// The count is checked first because the bodies index their arguments directly, as a[0] does.
void CommandExecutor::Command::Invoke(const std::vector<std::string>& arguments) const {
    if (arguments.size() != parameterCount)
        throw engine::ArgumentError("Command " + name + " expects " + std::to_string(parameterCount) +
                                    (parameterCount == 1 ? " argument" : " arguments") + ", got " +
                                    std::to_string(arguments.size()));
    body(arguments);
}

const std::vector<CommandExecutor::Command>& CommandExecutor::Commands() {
    // Built once and never changed, so pointers to its elements stay valid; CommandManager keeps
    // such pointers.
    static const std::vector<Command> commands = {
        {"SendToServer", CommandTipsInfo("发送服务器指令", "SendToServer:giveme"), 1,
         [](const std::vector<std::string>& a) { SendToServer(a[0]); }},
    };
    return commands;
}

void CommandExecutor::SendToServer(const std::string& cmd) {
    lua::State* state = MainState();
    if (!state) return;
    lua::Function fn = state->GetFunction("NetworkManager.SendToServer");
    fn.Call(cmd);
    fn.Release();
}

void CommandExecutor::SetMainStateSource(MainStateSource source) {
    Source() = std::move(source);
}

lua::State* CommandExecutor::MainState() {
    // The source is asked on every call, so a state that is replaced or gone is noticed.
    return Source() ? Source()() : nullptr;
}

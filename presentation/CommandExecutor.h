#pragma once
// CommandExecutor: the command console's table of commands. Each command takes text arguments and carries
// its CommandTipsInfo; Commands() lists them in declaration order (the order of the tip rows). There is one:
//
//   SendToServer(cmd)   "发送服务器指令"   default line "SendToServer:giveme"
//                       hands cmd to the Lua function "NetworkManager.SendToServer"
//
// SendToServer does nothing while there is no main Lua state; a missing Lua function is the binding layer's
// one error line, and nothing is called. Main thread only.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "presentation/CommandTipsInfo.h"

namespace lua {
class State;
}

class CommandExecutor {
public:
    struct Command {
        std::string name;
        CommandTipsInfo info;
        size_t parameterCount;
        std::function<void(const std::vector<std::string>&)> body;

        // Calls the command; an argument count other than its parameter count is an engine::ArgumentError
        // ("Command SendToServer expects 1 argument, got 2") and nothing runs.
        void Invoke(const std::vector<std::string>& arguments) const;
    };

    static const std::vector<Command>& Commands();

    static void SendToServer(const std::string& cmd);

    // Where the commands find the main Lua state: the Lua host's, wired by the program's start. None (null)
    // until a source is set; an empty function removes it.
    using MainStateSource = std::function<lua::State*()>;
    static void SetMainStateSource(MainStateSource source);
    static lua::State* MainState();
};

#pragma once
// VAvivozozo::IAPScripts: the purchase manager's calls into the game's scripts, global Lua functions of the
// Lua host's main state fetched by their dotted names ("PayManager.SDKBuyResult") and called with no
// argument, one boolean or one text. Each call is guarded on its own: a missing function, a Lua error or a
// result of the wrong kind is logged by the Lua host and the caller goes on with the next call. Without a
// main state (the host not started, or disposed) a call is skipped with one error line naming it. Main
// thread only.
#include <optional>
#include <string>
#include <string_view>

namespace VAvivozozo {

class IAPScripts {
public:
    static void Call(std::string_view function);
    static void Call(std::string_view function, bool argument);
    static void Call(std::string_view function, const std::string& argument);
    // A call with no argument and one boolean result; none when the call failed or gave another kind.
    static std::optional<bool> Ask(std::string_view function);
    // Runs a chunk of Lua; an error in it is one engine error line.
    static void Run(std::string_view chunk);
};

}  // namespace VAvivozozo

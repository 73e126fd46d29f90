/*
 * Puts BindEngine into the binder registry as the entry "engine".
 */
#include "lua/LuaInstall.h"

#include "lua/Binders.h"
#include "lua/EngineLua.h"

namespace lua {

void InstallLua() {
    AddBinder("engine", [](State& s) { BindEngine(s); });
}

}  // namespace lua

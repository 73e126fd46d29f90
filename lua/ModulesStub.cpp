// Placeholder for the C modules' entry point: this build has no C modules yet. The build that links them
// replaces this file with the one that registers them (see lua/Modules.h).
#include "lua/Modules.h"

namespace lua {

void OpenModules(lua_State*) {}

}  // namespace lua

// What the program installs at start below the subsystems, for every benchmark program (before main, as
// nothing of it needs the command line). Benchmarks of a subsystem call its install in their set-up.
#include "engine/EngineInstall.h"
#include "lua/LuaInstall.h"

namespace {
const bool kInstalled = (engine::InstallEngine(), lua::InstallLua(), true);
}  // namespace

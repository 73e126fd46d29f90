// What the program installs at start up to the framework, which every benchmark program links, for every
// benchmark program (before main, as nothing of it needs the command line). Benchmarks of a later subsystem
// call its install in their set-up.
#include "engine/EngineInstall.h"
#include "framework/FrameworkInstall.h"
#include "lua/LuaInstall.h"

namespace {
const bool kInstalled = (engine::InstallEngine(), lua::InstallLua(), VAvivozozo::InstallFramework(), true);
}  // namespace

// What the program installs at start, for every test of this binary.
#include "testkit/Installs.h"
#include "engine/EngineInstall.h"
#include "lua/LuaInstall.h"

namespace {
const bool kInstalled = testkit::InstallBeforeTests([] {
    engine::InstallEngine();
    lua::InstallLua();
});
}  // namespace

// What the program installs at start up to the framework, for every test of this binary.
#include "testkit/Installs.h"
#include "engine/EngineInstall.h"
#include "framework/FrameworkInstall.h"
#include "lua/LuaInstall.h"

namespace {
const bool kInstalled = testkit::InstallBeforeTests([] {
    engine::InstallEngine();
    lua::InstallLua();
    VAvivozozo::InstallFramework();
});
}  // namespace

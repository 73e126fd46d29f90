// What the program installs at start up to the framework, for every test of this binary.
#include "engine/EngineInstall.h"
#include "framework/FrameworkInstall.h"
#include "lua/LuaInstall.h"
#include "testkit/Installs.h"

namespace {
const bool kInstalled = testkit::InstallBeforeTests([] {
    engine::InstallEngine();
    lua::InstallLua();
    VAvivozozo::InstallFramework();
});
}  // namespace

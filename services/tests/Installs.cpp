// What the program installs at start up to the platform services, for every test of this binary.
#include "testkit/Installs.h"
#include "boot/BootInstall.h"
#include "engine/EngineInstall.h"
#include "framework/FrameworkInstall.h"
#include "lua/LuaInstall.h"
#include "net/NetInstall.h"
#include "services/ServicesInstall.h"

namespace {
const bool kInstalled = testkit::InstallBeforeTests([] {
    engine::InstallEngine();
    lua::InstallLua();
    VAvivozozo::InstallFramework();
    InstallBoot();
    InstallNet();
    InstallServices();
});
}  // namespace

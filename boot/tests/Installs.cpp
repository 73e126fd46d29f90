// What the program installs at start up to the boot side, for every test of this binary. Tests that boot a
// player add the player's initialisers with InstallBoot(player). The platform services come after boot and
// are not linked here: a stand-in answers what boot asks of them.
#include "testkit/Installs.h"
#include "boot/BootInstall.h"
#include "engine/EngineInstall.h"
#include "framework/FrameworkInstall.h"
#include "lua/LuaInstall.h"
#include "testkit/boot/PlatformServicesStandIn.h"

namespace {
const bool kInstalled = testkit::InstallBeforeTests([] {
    engine::InstallEngine();
    lua::InstallLua();
    VAvivozozo::InstallFramework();
    InstallBoot();
    boottest::PlatformServicesStandIn::Install();
});
}  // namespace

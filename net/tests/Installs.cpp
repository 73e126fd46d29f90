// What the program installs at start up to the game connection, for every test of this binary: the installs
// in layer order and the transport library linked in under its name.
#include "testkit/Installs.h"
#include "boot/BootInstall.h"
#include "engine/EngineInstall.h"
#include "framework/FrameworkInstall.h"
#include "lua/LuaInstall.h"
#include "net/NetInstall.h"
#include "net/kvnet/KNetDll.h"
#include "testkit/boot/PlatformServicesStandIn.h"

namespace {
const bool kInstalled = testkit::InstallBeforeTests([] {
    engine::InstallEngine();
    lua::InstallLua();
    VAvivozozo::InstallFramework();
    InstallBoot();
    boottest::PlatformServicesStandIn::Install();
    InstallNet();
    KVPublic::KVNet::KNetDll::RegisterBuiltin();
});
}  // namespace

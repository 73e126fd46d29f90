// What the program installs at start up to the game connection, for every test of this binary: the installs
// in layer order and the transport and access-gateway libraries linked in under their names.
#include "testkit/Installs.h"
#include "boot/BootInstall.h"
#include "engine/EngineInstall.h"
#include "framework/FrameworkInstall.h"
#include "lua/LuaInstall.h"
#include "net/NetInstall.h"
#include "net/kgw/KGWLib.h"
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
    KVPublic::KGW::KGWLib::RegisterBuiltin();
});
}  // namespace

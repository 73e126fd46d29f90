// What the program installs at start up to the account system, for every test of this binary. The platform
// services stand beside the account system and are not linked here: the boot tests' stand-in answers what
// boot asks of them. The transport library is linked in under its name, as the program does, for the
// account bridge's tests on a real game connection.
#include "testkit/Installs.h"
#include "accounts/AccountsInstall.h"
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
    InstallAccounts();
    KVPublic::KVNet::KNetDll::RegisterBuiltin();
});
}  // namespace

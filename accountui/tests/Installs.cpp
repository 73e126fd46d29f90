// What the program installs at start up to the account UI, for every test of this binary. The platform
// services stand beside the account system and are not linked here: the boot tests' stand-in answers what
// boot asks of them.
#include "testkit/Installs.h"
#include "accounts/AccountsInstall.h"
#include "accountui/AccountUiInstall.h"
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
    InstallAccountUi();
});
}  // namespace

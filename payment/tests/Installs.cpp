// What the program installs at start up to the payment system, for every test of this binary. The platform
// services stand beside the payment system and are not linked here: the boot tests' stand-in answers what
// boot asks of them. The transport library is linked in under its name, as the program does, for tests on a
// real game connection.
#include "testkit/Installs.h"
#include "accounts/AccountsInstall.h"
#include "boot/BootInstall.h"
#include "engine/EngineInstall.h"
#include "framework/FrameworkInstall.h"
#include "lua/LuaInstall.h"
#include "net/NetInstall.h"
#include "net/kvnet/KNetDll.h"
#include "payment/PaymentInstall.h"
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
    InstallPayment();
    KVPublic::KVNet::KNetDll::RegisterBuiltin();
});
}  // namespace

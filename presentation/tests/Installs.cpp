// What the program installs at start up to the presentation, for every test of this binary. The platform
// services stand beside the presentation and are not linked here: the boot tests' stand-in answers what boot
// asks of them.
#include "testkit/Installs.h"
#include "boot/BootInstall.h"
#include "engine/EngineInstall.h"
#include "framework/FrameworkInstall.h"
#include "lua/LuaInstall.h"
#include "presentation/PresentationInstall.h"
#include "testkit/boot/PlatformServicesStandIn.h"

namespace {
const bool kInstalled = testkit::InstallBeforeTests([] {
    engine::InstallEngine();
    lua::InstallLua();
    VAvivozozo::InstallFramework();
    InstallBoot();
    boottest::PlatformServicesStandIn::Install();
    InstallPresentation();
});
}  // namespace

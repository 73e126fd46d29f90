// What the program installs at start up to the level editor, for every test of this binary.
#include "testkit/Installs.h"
#include "boot/BootInstall.h"
#include "engine/EngineInstall.h"
#include "framework/FrameworkInstall.h"
#include "leveleditor/LevelEditorInstall.h"
#include "lua/LuaInstall.h"
#include "testkit/boot/PlatformServicesStandIn.h"

namespace {
const bool kInstalled = testkit::InstallBeforeTests([] {
    engine::InstallEngine();
    lua::InstallLua();
    VAvivozozo::InstallFramework();
    InstallBoot();
    boottest::PlatformServicesStandIn::Install();
    LevelEditor::InstallLevelEditor();
});
}  // namespace

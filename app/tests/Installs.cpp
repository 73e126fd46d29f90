// What the program installs at start, every install in layer order, for every test of this binary.
#include "testkit/Installs.h"
#include "boot/BootInstall.h"
#include "engine/EngineInstall.h"
#include "framework/FrameworkInstall.h"
#include "leveleditor/LevelEditorInstall.h"
#include "lua/LuaInstall.h"
#include "net/NetInstall.h"
#include "presentation/PresentationInstall.h"
#include "services/ServicesInstall.h"

namespace {
const bool kInstalled = testkit::InstallBeforeTests([] {
    engine::InstallEngine();
    lua::InstallLua();
    VAvivozozo::InstallFramework();
    InstallBoot();
    LevelEditor::InstallLevelEditor();
    InstallNet();
    InstallServices();
    InstallPresentation();
});
}  // namespace

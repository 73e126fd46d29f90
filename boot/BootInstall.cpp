#include "boot/BootInstall.h"

#include <string>
#include <string_view>

#include "boot/GameManager.h"
#include "boot/Json2Lua.h"
#include "boot/Splash.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "framework/Utility.h"

namespace VAvivozozo {

void InstallFrameworkHooks() {
    // A new converter per call, as the converter keeps its writer per conversion.
    Utility::SetJson2Lua(
        [](std::string_view json, bool prettyPrint) { return Json2Lua().Convert(json, prettyPrint); });
}

}  // namespace VAvivozozo

void InstallBoot(engine::Player& player) {
    VAvivozozo::InstallFrameworkHooks();
    engine::RegisterComponent<VAvivozozo::GameManager>();
    engine::RegisterComponent<Splash>();
    player.BeforeFirstScene(&VAvivozozo::GameManager::Init);
}

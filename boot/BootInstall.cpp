#include "boot/BootInstall.h"

#include <string>
#include <string_view>

#include "boot/DeviceTools.h"
#include "boot/GameManager.h"
#include "boot/Json2Lua.h"
#include "boot/LuaClient.h"
#include "boot/LuaManager.h"
#include "boot/SceneDestroyNotify.h"
#include "boot/Splash.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "framework/AnimationSoundEvent.h"
#include "framework/AudioMgr.h"
#include "framework/GameObject3DSound.h"
#include "framework/GameObjectSound.h"
#include "framework/PlacedSoundAgent.h"
#include "framework/SoundAgent.h"
#include "framework/Utility.h"
#include "framework/lua/AudioLua.h"
#include "framework/lua/FrameworkLua.h"
#include "framework/lua/ResourceMgrLua.h"
#include "lua/Binders.h"
#include "lua/EngineLua.h"

namespace VAvivozozo {

void InstallFrameworkHooks() {
    // A new converter per call, as the converter keeps its writer per conversion.
    Utility::SetJson2Lua(
        [](std::string_view json, bool prettyPrint) { return Json2Lua().Convert(json, prettyPrint); });
}

}  // namespace VAvivozozo

void InstallBoot(engine::Player& player) {
    VAvivozozo::InstallFrameworkHooks();
    VAvivozozo::InstallDeviceTools();
    lua::AddBinder("resources", [](lua::State& s) { VAvivozozo::BindResources(s); });
    engine::RegisterComponent<VAvivozozo::GameManager>();
    engine::RegisterComponent<Splash>();
    engine::RegisterComponent<LuaClient>();
    engine::RegisterComponent<VAvivozozo::LuaManager>();
    engine::RegisterComponent<SceneDestroyNotify>();
    // What the Lua host binds on its new state: the engine's types and the framework, before any script runs.
    lua::AddBinder("engine", [](lua::State& s) { lua::BindEngine(s); });
    lua::AddBinder("framework", [](lua::State& s) { VAvivozozo::BindFramework(s); });
    // Audio: the manager, its agents and the sound components.
    engine::RegisterComponent<VAvivozozo::AudioMgr>();
    engine::RegisterComponent<VAvivozozo::SoundAgent>();
    engine::RegisterComponent<VAvivozozo::PlacedSoundAgent>();
    engine::RegisterComponent<GameObjectSound>();
    engine::RegisterComponent<GameObject3DSound>();
    engine::RegisterComponent<VAvivozozo::AnimationSoundEvent>();
    lua::AddBinder("audio", [](lua::State& s) { VAvivozozo::BindAudio(s); });
    player.BeforeFirstScene(&VAvivozozo::GameManager::Init);
}

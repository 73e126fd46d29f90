#pragma once
// The boot subsystem's part of the program's start.
//
// InstallBoot registers the component types that built-in templates and scenes name ("VAvivozozo.GameManager",
// "Splash", "LuaClient", "VAvivozozo.LuaManager", "SceneDestroyNotify"; the audio components
// "VAvivozozo.AudioMgr", "VAvivozozo.SoundAgent", "VAvivozozo.PlacedSoundAgent", "GameObjectSound",
// "GameObject3DSound", "VAvivozozo.AnimationSoundEvent"), the binding entries of the engine, the framework
// and the audio components for the Lua host, the before-first-scene initialiser GameManager::Init, and the framework's
// hooks. Call once per player, before Boot.
//
// InstallFrameworkHooks connects the framework to what the boot side provides (the framework cannot include
// boot): Utility::Json2Lua reaches the JSON-to-Lua converter (boot/Json2Lua.h). Calling it again does no harm.
namespace engine {
class Player;
}

namespace VAvivozozo {
void InstallFrameworkHooks();
}  // namespace VAvivozozo

void InstallBoot(engine::Player& player);

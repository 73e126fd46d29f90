#pragma once
// The boot subsystem's part of the program's start.
//
// InstallBoot registers the component types that built-in templates and scenes name ("VAvivozozo.GameManager",
// "Splash", "LuaClient", "VAvivozozo.LuaManager", "SceneDestroyNotify", the animation-event bridges
// "VAvivozozo.LuaUIAnimationHelper", "LoadingAniController", "VAvivozozo.LuaRoleAnimationEvent", the
// localised items "VAvivozozo.LanguageTextItem", "VAvivozozo.LanguageInputItem", "VAvivozozo.LanguageImageItem",
// "VAvivozozo.LanguageSpriteItem", "VAvivozozo.LanguageLaunchImageItem" and "LanguageResourceItem", the
// audio components "VAvivozozo.AudioMgr", "VAvivozozo.SoundAgent", "VAvivozozo.PlacedSoundAgent",
// "GameObjectSound", "GameObject3DSound", "VAvivozozo.AnimationSoundEvent", and the updater
// "KVPublic.UpdaterHelper"), the binding entries of the engine, the framework, the resource manager, the
// animation-event bridges, the language tables, "bugly" (the crash-report bridge), the update pipeline
// ("update": VersionManager) and audio for the Lua host, the before-first-scene initialisers
// GameManager::Init and (once per process) the SDK's localisation set-up KVPublic::I18N::Misc::Init, and the
// framework's hooks. Call once per player, before Boot.
//
// InstallFrameworkHooks connects the framework to what the boot side provides (the framework cannot include
// boot): Utility::Json2Lua reaches the JSON-to-Lua converter (boot/json2lua/Json2Lua.h); it points the settings
// manager's language toggle at VAvivozozo::LanguageMgr; and BuglyMgr::Init reads the versions of
// VersionManager::Instance(). Calling it again does no harm.
namespace engine {
class Player;
}

namespace VAvivozozo {
void InstallFrameworkHooks();
}  // namespace VAvivozozo

void InstallBoot(engine::Player& player);

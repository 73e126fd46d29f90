#pragma once
// The boot subsystem's part of the program's start, after the framework's (docs/architecture.md, "Installs").
//
// InstallBoot registers the boot side's component types that built-in templates and scenes name
// ("VAvivozozo.GameManager", "Splash", "LuaClient", "VAvivozozo.LuaManager", "SceneDestroyNotify", the
// animation-event bridges "VAvivozozo.LuaUIAnimationHelper", "LoadingAniController",
// "VAvivozozo.LuaRoleAnimationEvent", the updater "KVPublic.UpdaterHelper", and the launch screen and
// start-up routine "VAvivozozo.Loading", "LaunchTip", "LaunchAdapter", "ScreenAdapter", "InitTip",
// "VAvivozozo.AssetsInitializer"), the binding entries "animation bridges", "lua helpers"
// (VAvivozozo.LuaUtility) and "update" (VersionManager) for the Lua host, and the boot side's desktop Java
// class (boot/java/BootClasses.h: the tool class). It fills the framework's hooks that need the boot side:
// Utility::Json2Lua reaches the JSON-to-Lua converter (boot/json2lua/Json2Lua.h), Utility::ToObject reads
// the boot side's JSON records by type name, BuglyMgr::Init reads the versions of VersionManager::Instance(),
// and the resource manager reaches the application package's assets through the device tools
// (boot/DeviceTools.h).
// What boot asks of the platform services, which come later, is boot/PlatformServices.h.
//
// The form with a player also adds the player's before-first-scene initialisers, in this order:
// GameManager::Init, the HTTP helper's KVPublic::WebUtil::HttpClient::Establish (the keep-alive object
// "HttpRoot") and (once per process) the SDK's localisation set-up KVPublic::I18N::Misc::Init. Call it once
// per player, before Boot: the program does so for its player, and a test that boots a player for that
// player. The form without one is what a test binary installs before its first test; calling it again does
// nothing new.
namespace engine {
class Player;
}

void InstallBoot();
void InstallBoot(engine::Player& player);

#include "boot/BootInstall.h"

#include <string>
#include <string_view>

#include "boot/AssetsInitializer.h"
#include "boot/DeviceTools.h"
#include "boot/GameManager.h"
#include "boot/Splash.h"
#include "boot/json2lua/Json2Lua.h"
#include "boot/launch/InitTip.h"
#include "boot/launch/LaunchAdapter.h"
#include "boot/launch/LaunchTip.h"
#include "boot/launch/Loading.h"
#include "boot/launch/ScreenAdapter.h"
#include "boot/lua/AnimationBridgesLua.h"
#include "boot/lua/UpdateLua.h"
#include "boot/luahost/LoadingAniController.h"
#include "boot/luahost/LuaClient.h"
#include "boot/luahost/LuaManager.h"
#include "boot/luahost/LuaRoleAnimationEvent.h"
#include "boot/luahost/LuaUIAnimationHelper.h"
#include "boot/luahost/SceneDestroyNotify.h"
#include "boot/update/UpdaterHelper.h"
#include "boot/update/VersionManager.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "framework/SettingManager.h"
#include "framework/Utility.h"
#include "framework/audio/AnimationSoundEvent.h"
#include "framework/audio/AudioMgr.h"
#include "framework/audio/GameObject3DSound.h"
#include "framework/audio/GameObjectSound.h"
#include "framework/audio/PlacedSoundAgent.h"
#include "framework/audio/SoundAgent.h"
#include "framework/language/LanguageImageItem.h"
#include "framework/language/LanguageInputItem.h"
#include "framework/language/LanguageLaunchImageItem.h"
#include "framework/language/LanguageMgr.h"
#include "framework/language/LanguageResourceItem.h"
#include "framework/language/LanguageSpriteItem.h"
#include "framework/language/LanguageTextItem.h"
#include "framework/log/BuglyMgr.h"
#include "framework/lua/AudioLua.h"
#include "framework/lua/BuglyMgrLua.h"
#include "framework/lua/FrameworkLua.h"
#include "framework/lua/LanguageLua.h"
#include "framework/lua/ResourceMgrLua.h"
#include "framework/sdk/i18n/Misc.h"
#include "lua/Binders.h"

namespace VAvivozozo {

void InstallFrameworkHooks() {
    // A new converter per call, as the converter keeps its writer per conversion.
    Utility::SetJson2Lua(
        [](std::string_view json, bool prettyPrint) { return Json2Lua().Convert(json, prettyPrint); });
    // The settings manager's language toggle switches the language tables.
    SettingManager::SetLanguageAccess([] { return LanguageMgr::CurrentLanguage(); },
                                      [](const std::string& code) { LanguageMgr::CurrentLanguage(code); });
    // The crash reports carry the versions of the shared version manager as they are at Init.
    BuglyMgr::SetVersionSource([] {
        const VersionManager& v = VersionManager::Instance();
        return BuglyMgr::Versions{v.PatchVersion(), v.AppVersion()};
    });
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
    engine::RegisterComponent<VAvivozozo::LuaUIAnimationHelper>();
    engine::RegisterComponent<LoadingAniController>();
    engine::RegisterComponent<VAvivozozo::LuaRoleAnimationEvent>();
    engine::RegisterComponent<VAvivozozo::LanguageTextItem>();
    engine::RegisterComponent<VAvivozozo::LanguageInputItem>();
    engine::RegisterComponent<VAvivozozo::LanguageImageItem>();
    engine::RegisterComponent<VAvivozozo::LanguageSpriteItem>();
    engine::RegisterComponent<VAvivozozo::LanguageLaunchImageItem>();
    engine::RegisterComponent<LanguageResourceItem>();
    // What the Lua host binds on its new state: the engine's types, the framework, the animation-event
    // bridges and the language tables, before any script runs.
    lua::AddBinder("framework", [](lua::State& s) { VAvivozozo::BindFramework(s); });
    lua::AddBinder("animation bridges", [](lua::State& s) { VAvivozozo::BindAnimationBridges(s); });
    lua::AddBinder("language", [](lua::State& s) { VAvivozozo::BindLanguage(s); });
    lua::AddBinder("bugly", [](lua::State& s) { VAvivozozo::BindBuglyMgr(s); });
    // Audio: the manager, its agents and the sound components.
    engine::RegisterComponent<VAvivozozo::AudioMgr>();
    engine::RegisterComponent<VAvivozozo::SoundAgent>();
    engine::RegisterComponent<VAvivozozo::PlacedSoundAgent>();
    engine::RegisterComponent<GameObjectSound>();
    engine::RegisterComponent<GameObject3DSound>();
    engine::RegisterComponent<VAvivozozo::AnimationSoundEvent>();
    engine::RegisterComponent<KVPublic::UpdaterHelper>();
    // The launch screen and the start-up routine.
    engine::RegisterComponent<VAvivozozo::Loading>();
    engine::RegisterComponent<LaunchTip>();
    engine::RegisterComponent<LaunchAdapter>();
    engine::RegisterComponent<ScreenAdapter>();
    engine::RegisterComponent<InitTip>();
    engine::RegisterComponent<VAvivozozo::AssetsInitializer>();
    lua::AddBinder("update", [](lua::State& s) { BindUpdater(s); });
    lua::AddBinder("audio", [](lua::State& s) { VAvivozozo::BindAudio(s); });
    player.BeforeFirstScene(&VAvivozozo::GameManager::Init);
    // The SDK's localisation set-up runs once per process, on the first start.
    player.BeforeFirstScene([] {
        static const bool installed = (KVPublic::I18N::Misc::Init(), true);
        (void)installed;
    });
}

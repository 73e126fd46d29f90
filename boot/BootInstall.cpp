#include "boot/BootInstall.h"

#include <string_view>

#include "boot/AssetsInitializer.h"
#include "boot/DeviceTools.h"
#include "boot/GameManager.h"
#include "boot/Splash.h"
#include "boot/java/BootClasses.h"
#include "boot/json2lua/Json2Lua.h"
#include "boot/launch/InitTip.h"
#include "boot/launch/LaunchAdapter.h"
#include "boot/launch/LaunchTip.h"
#include "boot/launch/Loading.h"
#include "boot/launch/LoadingTip.h"
#include "boot/launch/ScreenAdapter.h"
#include "boot/lua/AnimationBridgesLua.h"
#include "boot/lua/LuaUtilityLua.h"
#include "boot/lua/UpdateLua.h"
#include "boot/luahost/LoadingAniController.h"
#include "boot/luahost/LuaClient.h"
#include "boot/luahost/LuaManager.h"
#include "boot/luahost/LuaRoleAnimationEvent.h"
#include "boot/luahost/LuaUIAnimationHelper.h"
#include "boot/luahost/SceneDestroyNotify.h"
#include "boot/update/PackageInfo.h"
#include "boot/update/UpdaterHelper.h"
#include "boot/update/VersionManager.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/java/DesktopClasses.h"
#include "framework/Utility.h"
#include "framework/log/BuglyMgr.h"
#include "framework/sdk/i18n/Misc.h"
#include "framework/sdk/webutil/HttpClient.h"
#include "lua/Binders.h"

void InstallBoot() {
    // The game manager, the splash and the Lua host.
    engine::RegisterComponent<VAvivozozo::GameManager>();
    engine::RegisterComponent<Splash>();
    engine::RegisterComponent<LuaClient>();
    engine::RegisterComponent<VAvivozozo::LuaManager>();
    engine::RegisterComponent<SceneDestroyNotify>();
    // The animation-event bridges.
    engine::RegisterComponent<VAvivozozo::LuaUIAnimationHelper>();
    engine::RegisterComponent<LoadingAniController>();
    engine::RegisterComponent<VAvivozozo::LuaRoleAnimationEvent>();
    // The updater, the launch screen and the start-up routine.
    engine::RegisterComponent<KVPublic::UpdaterHelper>();
    engine::RegisterComponent<VAvivozozo::Loading>();
    engine::RegisterComponent<LaunchTip>();
    engine::RegisterComponent<LaunchAdapter>();
    engine::RegisterComponent<ScreenAdapter>();
    engine::RegisterComponent<InitTip>();
    engine::RegisterComponent<VAvivozozo::AssetsInitializer>();

    // What the Lua host binds on its new state, after the framework's entries.
    lua::AddBinder("animation bridges", [](lua::State& s) { VAvivozozo::BindAnimationBridges(s); });
    lua::AddBinder("lua helpers", [](lua::State& s) { VAvivozozo::BindLuaHelpers(s); });
    lua::AddBinder("update", [](lua::State& s) { BindUpdater(s); });

    // The framework's hooks that need the boot side. A new converter per call, as the converter keeps its
    // writer per conversion.
    VAvivozozo::Utility::SetJson2Lua([](std::string_view json, bool prettyPrint) {
        return VAvivozozo::Json2Lua().Convert(json, prettyPrint);
    });
    // The typed form of Utility::ToObject reads the boot side's JSON records by their names.
    VAvivozozo::Utility::AddJsonType<VAvivozozo::PackageInfo>("VAvivozozo.PackageInfo");
    VAvivozozo::Utility::AddJsonType<VAvivozozo::LoadingTip>("VAvivozozo.LoadingTip");
    // The crash reports carry the versions of the shared version manager as they are at Init.
    VAvivozozo::BuglyMgr::SetVersionSource([] {
        const VersionManager& v = VersionManager::Instance();
        return VAvivozozo::BuglyMgr::Versions{v.PatchVersion(), v.AppVersion()};
    });
    VAvivozozo::InstallDeviceTools();

    // Once per process: adding the set again would put fresh classes over those a test has scripted.
    static const bool classesAdded =
        (engine::java::AddDesktopClasses("boot", &desktop::AddBootClasses), true);
    (void)classesAdded;
}

void InstallBoot(engine::Player& player) {
    InstallBoot();
    player.BeforeFirstScene(&VAvivozozo::GameManager::Init);
    // The HTTP helper's keep-alive object "HttpRoot", there when the first scene and the scripts look for it.
    player.BeforeFirstScene(&KVPublic::WebUtil::HttpClient::Establish);
    // The SDK's localisation set-up runs once per process, on the first start.
    player.BeforeFirstScene([] {
        static const bool installed = (KVPublic::I18N::Misc::Init(), true);
        (void)installed;
    });
}

/*
 * Publishes the update pipeline's version manager and its manifest document to Lua. The chained
 * calls tie script-visible names to C++ members or lambdas, so the pipeline itself does no work
 * here. A script starts from VersionManager.Instance, takes the manifest through Ini and calls the
 * getters on it.
 */
#include "boot/lua/UpdateLua.h"

#include <memory>

#include "boot/update/KVUpdateIni.h"
#include "boot/update/VersionManager.h"
#include "engine/AsyncOperation.h"
#include "lua/Lua.h"

// The quoted names are the contract with the scripts: a C++ member can be renamed freely while its
// string stays, but a changed string breaks the scripts that use it. Two names differ from what
// they run: LoadEngineVersion in Lua calls LoadEngineVersionOperation, and MoveEngineIniToLocal
// likewise.
void BindUpdater(lua::State& state) {
    using KVPublic::KVUpdateIni;
    // This type needs its own binding although no script names it, because the Ini property below
    // hands one to the script, which then calls these getters on it.
    lua::Class<KVUpdateIni>(state, "KVPublic.KVUpdateIni", lua::Publish::Hidden)
        .Function("GetBundleVersion", &KVUpdateIni::GetBundleVersion)
        .Function("GetCommonVersion", &KVUpdateIni::GetCommonVersion)
        .Function("GetResVersion", &KVUpdateIni::GetResVersion)
        .Function("GetVersionCode", &KVUpdateIni::GetVersionCode)
        .Function("GetRemoteIniUrl", &KVUpdateIni::GetRemoteIniUrl)
        .Function("GetObbUrl", &KVUpdateIni::GetObbUrl)
        .Function("GetObbMd5", &KVUpdateIni::GetObbMd5)
        .Function("GetPatchUrl", &KVUpdateIni::GetPatchUrl)
        .Function("GetAppUrl", &KVUpdateIni::GetAppUrl)
        .Function("GetAppPackageMd5", &KVUpdateIni::GetAppPackageMd5)
        .Function("GetFileMD5", &KVUpdateIni::GetFileMD5)
        .Function("GetFileSize", &KVUpdateIni::GetFileSize);

    // The two steps that fetch the packaged manifest give an operation: Yield(vm:LoadEngineVersion()) waits
    // for the step inside a coroutine.
    lua::Class<VersionManager>(state, "VersionManager")
        .Constructor<>()
        .StaticProperty("Instance", [] { return &VersionManager::Instance(); })
        .Function("LoadLocalVersion", &VersionManager::LoadLocalVersion)
        .Function("IsTheLastestCommonVersion", &VersionManager::IsTheLastestCommonVersion)
        .Method("LoadEngineVersion", [](VersionManager& self) { return self.LoadEngineVersionOperation(); })
        .Method("MoveEngineIniToLocal",
                [](VersionManager& self) { return self.MoveEngineIniToLocalOperation(); })
        .Function("SetRemoteCommonVersion", &VersionManager::SetRemoteCommonVersion)
        .Field("firstTimeRun", &VersionManager::firstTimeRun)
        .Field("overInstallRun", &VersionManager::overInstallRun)
        .Property("Ini", [](VersionManager& self) { return self.Ini(); })
        .Property("AppVersion", [](VersionManager& self) { return self.AppVersion(); })
        .Property("CommonVersion", &VersionManager::CommonVersion)
        .Property("PatchVersion", &VersionManager::PatchVersion);
}

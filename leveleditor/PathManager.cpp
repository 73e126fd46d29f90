/*
 * Builds the editor's absolute folders from one root and keeps a shared set of them.
 */
#include "leveleditor/PathManager.h"

#include "engine/device/Device.h"

EditorPaths::EditorPaths(std::string_view appData) : appDataPath(appData) {
    // Every folder below adds its own leading slash, so "/data/app//" is first cut to "/data/app".
    while (appDataPath.size() > 1 && appDataPath.back() == '/')
        appDataPath.pop_back();
    AP_LUA_LEVEL_CONFIG = appDataPath + "/Lua/Config/Match/Level/";
    AP_LUA_LEVEL_ACITVITY_CONFIG = appDataPath + "/Lua/Config/Match/LevelActivity/";
    AP_LUA_CONFIG = appDataPath + "/Lua/Config/Match/";
    AP_EDITOR_LEVEL_CONFIG = appDataPath + "/Editor/LevelEditor/Config/Level/";
    AP_EDITOR_LEVEL_ACTIVITY_CONFIG = appDataPath + "/Editor/LevelEditor/Config/LevelActivity/";
}

const EditorPaths& PathManager::Paths() {
    // Built once, on first use, so the device's data path must be set before that.
    static const EditorPaths paths(engine::Device().dataPath);
    return paths;
}

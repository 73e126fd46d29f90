#pragma once
// The level editor's fixed folders: the bundle names it reads editor data from (folder-backed bundles below
// the application data folder, see EditorResources) and the absolute folders it writes level files into.
// Not exposed to Lua.
//
// The absolute folders end with "/" and are joined to a file name by plain concatenation
// ("level_<id>.json"); the bundle names have no trailing slash. PathManager's folders are the process-wide
// set, taken from the application data folder (engine::Device().dataPath) the first time one is asked for
// and never changed afterwards; code that must not depend on that moment (tests, tools) makes an EditorPaths
// of its own.
#include <string>
#include <string_view>

struct EditorPaths {
    explicit EditorPaths(std::string_view appDataPath);

    std::string appDataPath;                      // as given, without a trailing "/"
    std::string AP_LUA_LEVEL_CONFIG;              // <app data>/Lua/Config/Match/Level/
    std::string AP_LUA_LEVEL_ACITVITY_CONFIG;     // <app data>/Lua/Config/Match/LevelActivity/
    std::string AP_LUA_CONFIG;                    // <app data>/Lua/Config/Match/ (not used by the editor)
    std::string AP_EDITOR_LEVEL_CONFIG;           // <app data>/Editor/LevelEditor/Config/Level/
    std::string AP_EDITOR_LEVEL_ACTIVITY_CONFIG;  // <app data>/Editor/LevelEditor/Config/LevelActivity/
};

class PathManager {
public:
    static constexpr const char* RP_EDITOR_CONFIG = "Editor/LevelEditor/Config/Editor";
    static constexpr const char* RP_CONFIG = "Editor/LevelEditor/Config";
    static constexpr const char* RP_EDITOR_LEVEL_CONFIG = "Editor/LevelEditor/Config/Level";
    static constexpr const char* RP_EIDTOR_LEVEL_ACTIVITY_CONFIG = "Editor/LevelEditor/Config/LevelActivity";
    static constexpr const char* RP_EDITOR_SPRITE = "Editor/LevelEditor/Sprite";

    // The process-wide folders, fixed at the first call.
    static const EditorPaths& Paths();
    static const std::string& AP_LUA_LEVEL_CONFIG() { return Paths().AP_LUA_LEVEL_CONFIG; }
    static const std::string& AP_LUA_LEVEL_ACITVITY_CONFIG() { return Paths().AP_LUA_LEVEL_ACITVITY_CONFIG; }
    static const std::string& AP_LUA_CONFIG() { return Paths().AP_LUA_CONFIG; }
    static const std::string& AP_EDITOR_LEVEL_CONFIG() { return Paths().AP_EDITOR_LEVEL_CONFIG; }
    static const std::string& AP_EDITOR_LEVEL_ACTIVITY_CONFIG() {
        return Paths().AP_EDITOR_LEVEL_ACTIVITY_CONFIG;
    }
};

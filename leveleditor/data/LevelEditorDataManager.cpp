/*
 * Holds the two level types, each with its folders and a map from id to level, and moves levels
 * between that map and their files. LoadAllLevelId fills the map with known ids and null levels,
 * and GetLevelConfig has LoadLevelConfig parse one when it is first wanted. Loading goes through a
 * bundle name, while saving, listing and deleting use full folder paths. Saving and deleting leave
 * the map as it is.
 */
#include "leveleditor/data/LevelEditorDataManager.h"

#include <algorithm>
#include <limits>

#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/device/Device.h"
#include "engine/io/Files.h"
#include "leveleditor/data/LevelJsonFile.h"
#include "leveleditor/data/LevelLuaFile.h"

namespace LevelEditor {
namespace {

// The id of a level file name "level_<n>.json" (n: 0, or 1 to 10 digits without a leading zero, within 32
// bits); none for any other name.
std::optional<int32_t> LevelIdOfName(std::string_view name) {
    constexpr std::string_view kPrefix = "level_", kSuffix = ".json";
    if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) return std::nullopt;
    // The length cannot go below zero: the prefix and suffix share no characters, so a name that
    // passes both tests has at least 11.
    std::string_view digits = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
    // Refusing leading zeros gives each id one file name: "level_7.json" counts, "level_07.json"
    // does not.
    if (digits.empty() || digits.size() > 10 || (digits.size() > 1 && digits[0] == '0')) return std::nullopt;
    // Ten digits can exceed 32 bits, so the sum is kept in 64 and checked afterwards: 2147483647
    // passes, 2147483648 gives none.
    int64_t n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    if (n > std::numeric_limits<int32_t>::max()) return std::nullopt;
    return static_cast<int32_t>(n);
}

}  // namespace

LevelEditorDataManager& LevelEditorDataManager::Instance() {
    static LevelEditorDataManager store(PathManager::Paths(), engine::Device().workingDirectory);
    return store;
}

// m_resources reads m_paths, not the moved-from parameter, so m_paths must stay declared before it
// in the class.
LevelEditorDataManager::LevelEditorDataManager(EditorPaths paths, std::string workingDirectory)
    : m_paths(std::move(paths)),
      m_resources(m_paths.appDataPath),
      m_workingDirectory(std::move(workingDirectory)) {
    auto add = [this](int32_t type, const char* bundle, const std::string& json, const std::string& lua) {
        LevelTypeConfig config;
        config.type = type;
        config.jsonPath = bundle;
        config.jsonFullPath = json;
        config.luaFullPath = lua;
        levelTypeDic.Set(type, std::move(config));
    };
    add(1, PathManager::RP_EDITOR_LEVEL_CONFIG, m_paths.AP_EDITOR_LEVEL_CONFIG, m_paths.AP_LUA_LEVEL_CONFIG);
    add(2, PathManager::RP_EIDTOR_LEVEL_ACTIVITY_CONFIG, m_paths.AP_EDITOR_LEVEL_ACTIVITY_CONFIG,
        m_paths.AP_LUA_LEVEL_ACITVITY_CONFIG);
}

// The level id only serves the error text.
LevelTypeConfig& LevelEditorDataManager::TypeOf(int32_t type, int32_t levelId) {
    LevelTypeConfig* config = levelTypeDic.Find(type);
    if (!config)
        throw engine::ArgumentError("level " + std::to_string(levelId) + ": unknown level type " +
                                    std::to_string(type));
    return *config;
}

void LevelEditorDataManager::SaveLevelConfig(LevelConfig& config) {
    // This must come before TypeOf, which knows no type 0.
    if (config.t == 0) config.t = 1;
    const LevelTypeConfig& type = TypeOf(config.t, config.id);
    // Both texts are made before either file is touched, so a level that cannot be written changes nothing.
    std::string json = LevelJsonFile::Write(config);
    std::string lua = LevelLuaFile::Write(config);
    std::vector<engine::files::FileText> files{{type.jsonFullPath + LevelJsonFile::FileName(config.id), json},
                                               {type.luaFullPath + LevelLuaFile::FileName(config.id), lua}};
    engine::files::WriteAllTogether(files);
}

std::shared_ptr<LevelConfig> LevelEditorDataManager::LoadLevelConfig(int32_t type, int32_t levelId) {
    LevelTypeConfig& config = TypeOf(type, levelId);
    std::optional<std::string> text =
        m_resources.LoadTextAsset(config.jsonPath, LevelJsonFile::FileName(levelId));
    if (!text) return nullptr;
    std::shared_ptr<LevelConfig> level = LevelJsonFile::Read(*text, levelId);
    if (!level) return nullptr;
    if (level->id != levelId)
        engine::log::Warning(LevelJsonFile::FileName(levelId) + " holds id " + std::to_string(level->id));
    // Level 0 stays out of the map, so GetLevelConfig reads its file again on each call.
    if (level->id == 0) {
        debugLevelConfig = level;
        return level;
    }
    if (std::shared_ptr<LevelConfig>* entry = config.levelConfigs.Find(level->id)) {
        // A level already in the map stays, so edits made to it survive; the caller still receives
        // the freshly parsed object, which is then a different one.
        if (!*entry) *entry = level;
    } else {
        config.levelConfigs.Set(level->id, level);
    }
    return level;
}

std::shared_ptr<LevelConfig> LevelEditorDataManager::GetLevelConfig(int32_t type, int32_t levelId) {
    LevelTypeConfig& config = TypeOf(type, levelId);
    std::shared_ptr<LevelConfig>* entry = config.levelConfigs.Find(levelId);
    if (!entry) return LoadLevelConfig(type, levelId);
    if (*entry) return *entry;
    // If the entry for 7 is null and the file holds id 9, the level is registered under 9, entry 7
    // stays null and the result is null.
    LoadLevelConfig(type, levelId);
    // The load may have added entries: look the id up again.
    entry = config.levelConfigs.Find(levelId);
    return entry ? *entry : nullptr;
}

void LevelEditorDataManager::LoadAllLevelId(int32_t type) {
    LevelTypeConfig& config = TypeOf(type, 0);
    std::vector<int32_t> ids;
    for (const std::string& path : engine::files::ListFiles(config.jsonFullPath)) {
        std::string name = engine::files::FileName(path);
        if (!name.ends_with(".json")) continue;
        std::optional<int32_t> id = LevelIdOfName(name);
        if (!id) {
            engine::log::Warning("level list: ignored " + name);
            continue;
        }
        if (*id != 0) ids.push_back(*id);
    }
    // Sorting by number puts level 2 before level 10, which sorting by name would not.
    std::sort(ids.begin(), ids.end());
    // Cleared only after the listing succeeded, so a missing folder leaves the old map intact.
    // Loaded levels are dropped here and live on only where someone else, such as currentLevel,
    // holds them.
    config.levelConfigs.Clear();
    for (int32_t id : ids)
        config.levelConfigs.Set(id, nullptr);
}

bool LevelEditorDataManager::DeleteLevelFile(int32_t type, int32_t levelId) {
    const LevelTypeConfig& config = TypeOf(type, levelId);
    return engine::files::DeleteFile(config.jsonFullPath + LevelJsonFile::FileName(levelId));
}

}  // namespace LevelEditor

#pragma once
// LevelEditor::LevelEditorDataManager: the editor's store. The two level types with their folders and their
// loaded levels, the current and the debug level, the operations that save, load, list and delete level
// files (docs/formats.md, "Level files"), and every editor catalogue with its look-ups (docs/formats.md,
// "Editor catalogues").
//
// The editor uses the one store of the process, Instance(), made at first use from the process-wide folders
// (PathManager, engine::Device()) and kept for the whole run, across editor scenes. Tests and tools make
// stores of their own over the folders they choose. Main thread only.
//
// Levels are read through the folder-backed bundles of EditorResources: the bundle of a level type names the
// same folder its level files are written to, so a level saved is read back as saved. Saving replaces the
// level file and its Lua twin together (engine::files::WriteAllTogether): both old or both new, never one
// of each, whatever fails.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"
#include "leveleditor/PathManager.h"
#include "leveleditor/data/EditorResources.h"
#include "leveleditor/data/LevelConfig.h"
#include "leveleditor/data/OrderedMap.h"
#include "leveleditor/data/UIInfoConfig.h"

namespace LevelEditor {

// One level type: its folders and its levels (id -> the level, or null while known but not loaded).
struct LevelTypeConfig {
    int32_t type = 0;
    std::string jsonPath;      // bundle name the editor reads this type's level files from
    std::string jsonFullPath;  // folder the level files are written to and listed from, ending with "/"
    std::string luaFullPath;   // folder the Lua twins are written to, ending with "/"
    OrderedMap<int32_t, std::shared_ptr<LevelConfig>> levelConfigs;
};

class LevelEditorDataManager {
public:
    // ---- catalogue keys
    static constexpr const char* CHIP_INFO_CONFIG = "chip_info_config";
    static constexpr const char* CHIP_CHILD_INFO_CONFIG = "chip_child_info_config";
    static constexpr const char* CHIP_CONTAINER_INFO_CONFIG = "chip_container_info_config";
    static constexpr const char* BLOCK_INFO_CONFIG = "block_info_config";
    static constexpr const char* SURFACE_INFO_CONFIG = "surface_info_config";
    static constexpr const char* TERRAIN_INFO_CONFIG = "terrain_info_config";
    static constexpr const char* COLOR_INFO_CONFIG = "color_info_config";
    static constexpr const char* LEVEL_BG_CONFIG = "level_bg_config";
    static constexpr const char* TARGET_TYPE_CONFIG = "target_type_config";
    static constexpr const char* DIFFICULTY_TYPE_CONFIG = "difficulty_type_config";
    static constexpr const char* GENERATE_TYPE_CONFIG = "generate_type_config";
    static constexpr const char* GENURATE_LIB_TYPE_CONFIG = "generate_lib_type_config";
    static constexpr const char* LIMITATION_TYPE_CONFIG = "limitation_type_config";
    static constexpr const char* BOSS_SKILL_EVENT_TYPE = "boss_skill_event_type";
    static constexpr const char* BOSS_SKILL_ENTITY_TYPE = "boss_skill_entity_type";
    static constexpr const char* BOSS_SKILL_LOCATION_TYPE = "boss_skill_location_type";
    static constexpr const char* LEVEL_TYPE_CONFIG = "level_type_config";
    static constexpr const char* TARGET_OBJECT_CONFIG = "target_object_config";
    static constexpr const char* BOSS_TYPE_OBJECT_CONFIG = "boss_type_info_config";
    static constexpr const char* COVER_OBJECT_CONFIG = "cover_object_config";
    static constexpr const char* SEPARATOR_OBJECT_CONFIG = "separator_object_config";
    static constexpr const char* BLOCK_DISPLAY_PRIORITY_CONFIG = "block_display_priority_config";
    static constexpr const char* CHIP_CHILD_DISPLAY_PRIORITY_CONFIG = "chip_child_display_priority_config";
    static constexpr const char* SURFACE_DISPLAY_PRIORITY_CONFIG = "surface_display_priority_config";
    static constexpr const char* CHIP_CONTAINER_DISPLAY_PRIORITY_CONFIG =
        "chip_container_display_priority_config";
    static constexpr const char* PLATFORM_INFO_CONFIG = "platform_info_config";  // no catalogue is read

    // The folder of the XML info lists, relative to the working directory.
    static constexpr const char* kInfoListFolder = "Assets/Editor/LevelEditor/Config/Editor/";

    // The store of the process, over PathManager's folders, the device's application data folder (bundles)
    // and its working directory (XML info lists).
    static LevelEditorDataManager& Instance();

    // A store of its own: level files in `paths`' folders, bundles below paths.appDataPath, XML info lists
    // below `workingDirectory`.
    LevelEditorDataManager(EditorPaths paths, std::string workingDirectory);

    // ================================================================ levels

    OrderedMap<int32_t, LevelTypeConfig> levelTypeDic;  // keys 1 (normal) and 2 (activity)
    std::shared_ptr<LevelConfig> currentLevel;          // the level being edited; none at the start
    std::shared_ptr<LevelConfig> debugLevelConfig;      // the level with id 0 once loaded

    // Writes both files of a level: a `t` of 0 becomes 1 first (and stays 1 even when the write fails), then
    // the level file and its twin replace the old ones together. The folders must exist. Failures propagate:
    // engine::IoError naming the path and the system's reason (both old files are then in place),
    // engine::ArgumentError for an unknown level type or a value no file can hold.
    void SaveLevelConfig(LevelConfig& config);

    // Reads "level_<id>.json" of a type and registers it under the id inside the file (added when absent,
    // filled when the entry holds none, left when it holds a level; a file holding another id than asked is
    // registered under its own with the warning "level_<asked>.json holds id <id>"); id 0 becomes
    // debugLevelConfig. Returns the parsed level; none when the file is missing or its root is not an object.
    // Text that is not JSON throws the parser's error, a level it cannot take a LevelFileError; nothing is
    // registered then.
    std::shared_ptr<LevelConfig> LoadLevelConfig(int32_t type, int32_t levelId);

    // The registered level, loaded first when unknown or not yet loaded (none when that load gave none or
    // registered the level under another id).
    std::shared_ptr<LevelConfig> GetLevelConfig(int32_t type, int32_t levelId);

    // Replaces the type's levels by the ids of its level files, all not loaded, ascending. Only names
    // "level_<n>.json" (n decimal without leading zeros, within 32 bits) count; other ".json" files are
    // skipped with the warning "level list: ignored <name>", other files silently; level 0 (the debug level)
    // is never listed. A missing folder is an engine::IoError.
    void LoadAllLevelId(int32_t type);

    // Deletes "level_<id>.json" of the type when it exists (its Lua twin stays, so the game can still play
    // it); true when a file was deleted.
    bool DeleteLevelFile(int32_t type, int32_t levelId);

    // ================================================================ catalogues

    // Loads every catalogue, in this order, each step keeping what the earlier ones loaded when a later one
    // fails: the XML info lists (registered once per store: the first list of a key stays), the type lists,
    // the template lists, the priority maps, the name maps, the difficulty names, the colours, the
    // backgrounds. Missing XML info files, malformed XML or JSON and bad numbers throw, naming the catalogue
    // key, the entry and the attribute.
    void InitConfig();
    // Reads the chip colours, when their asset exists.
    void LoadChipColorConfigs();

    const std::vector<ChipColorConfig>& ChipColorConfigs() const { return m_ChipColorConfigs; }
    // Stores the list and makes chipColors its names in order.
    void ChipColorConfigs(std::vector<ChipColorConfig> colors);

    // The registered entries, names and display names of an XML info list (empty for a key not registered).
    const std::vector<std::shared_ptr<UIInfoConfig>>& GetUIInfoConfigs(std::string_view key) const;
    std::shared_ptr<UIInfoConfig> GetUIInfoConfigByName(std::string_view key, std::string_view name) const;
    const std::vector<std::string>& GetUIInfoConfigNameList(std::string_view key) const;
    const std::vector<std::string>& GetUIInfoConfigDisplayNameList(std::string_view key) const;

    // The first template or type with that id; null when none has it.
    std::shared_ptr<LevelTargetObjectConfig> GetLevelTargetObjectConfigById(int32_t id) const;
    std::shared_ptr<BossTypeObjectConfig> GetBossTypeObjectConfigById(int32_t id) const;
    std::shared_ptr<CoverObjectConfig> GetCoverObjectConfigById(int32_t id) const;
    std::shared_ptr<SeparatorObjectConfig> GetSeparatorObjectConfigById(int32_t id) const;
    std::optional<UITypeConfig> GetTargetTypeConfigById(int32_t id) const;
    std::optional<UITypeConfig> GetDifficultyTypeConfigById(int32_t id) const;

    // The display priority of a type in one of the four priority maps (a priority catalogue key). A map not
    // loaded or a type it lacks counts as 0, with one warning per type and run.
    int32_t GetDisplayPriority(std::string_view priorityKey, const std::string& type);

    // "r,g,b" as decimal numbers (0 to 1; "." only), alpha 1. Fewer than three parts or a part that is no
    // number is an engine::FormatError naming the text.
    static engine::Color ConvertStringToColor(std::string_view text);

    // Chip object id (decimal text) -> name ("" for none) of the current level's chip objects, in order.
    PropMap GetChipObjectDic() const;
    // The current level's chip object with that id, else its chip object 0. A level that has neither gets a
    // built-in "Empty" chip object that belongs to no level (nothing is added to the level), with the warning
    // "level has no chip object 0" once per level.
    std::shared_ptr<ChipObjectConfig> GetChipObjectConfigById(int32_t id);

    // ---- what InitConfig fills
    OrderedMap<std::string, std::vector<std::shared_ptr<UIInfoConfig>>> m_DicConfigs;
    OrderedMap<std::string, std::vector<std::string>> m_DicNames;
    OrderedMap<std::string, std::vector<std::string>> m_DicDisplayNames;
    PropMap chipTypeDic, chipChildTypeDic, containerTypeDic, surfaceTypeDic;  // name -> display name
    std::vector<std::shared_ptr<UIInfoConfig>> blockInfos;
    OrderedMap<std::string, engine::Color> colorDic;
    std::vector<std::shared_ptr<UIInfoConfig>> levelBgConfig;
    PropMap difficultyTypeDic;  // id as decimal text -> display name
    std::vector<UITypeConfig> generateTypeConfigs, generateLibTypeConfigs, targetTypeConfigs,
        limitationTypeConfigs, difficultyTypeConfigs, bossSkillTriggerEventType, bossSkillEntityType,
        bossSkillLocationType, levelTypeConfig;
    std::vector<std::shared_ptr<LevelTargetObjectConfig>> targetObjectConfigs;
    std::vector<std::shared_ptr<BossTypeObjectConfig>> bossTypeObjectConfigs;
    std::vector<std::shared_ptr<CoverObjectConfig>> coverObjectConfigs;
    std::vector<std::shared_ptr<SeparatorObjectConfig>> separatorObjectConfigs;
    // None until their asset has been read.
    std::optional<std::map<std::string, int32_t>> blockDisplayPriority, chipChildDisplayPriority,
        surfaceDisplayPriority, chipContainerDisplayPriority;
    std::vector<std::string> chipColors;

    const EditorPaths& Paths() const { return m_paths; }
    const EditorResources& Resources() const { return m_resources; }

private:
    LevelTypeConfig& TypeOf(int32_t type, int32_t levelId);
    void InitUIInfoConfig(const std::string& key, std::vector<std::shared_ptr<UIInfoConfig>> list);
    void InitTypeConfig(std::vector<UITypeConfig>& target, const char* bundle, const char* key);
    std::optional<std::string> Asset(const char* bundle, const char* key) const;

    EditorPaths m_paths;
    EditorResources m_resources;
    std::string m_workingDirectory;
    std::vector<ChipColorConfig> m_ChipColorConfigs;
    std::set<std::string> m_warnedPriorities;
    std::set<std::weak_ptr<LevelConfig>, std::owner_less<std::weak_ptr<LevelConfig>>> m_warnedNoEmptyChip;
    std::shared_ptr<ChipObjectConfig> m_builtInEmptyChip;
};

}  // namespace LevelEditor

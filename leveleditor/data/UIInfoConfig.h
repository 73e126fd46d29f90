#pragma once
// The records of the editor catalogues (docs/formats.md, "Editor catalogues"): entries of the XML info lists
// with their editable properties, entries of the XML type lists, the JSON templates of goals, covers,
// separators and bosses, and the chip colours. Global namespace, as the editor's code names them.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "leveleditor/data/LevelConfig.h"
#include "leveleditor/data/OrderedMap.h"

// An editable property of a catalogue entry: the key `name` in a record's properties. `value` is never read
// from a file; a panel puts the current value there before it builds an input row.
struct PropertyConfig {
    virtual ~PropertyConfig() = default;
    std::string name;
    std::string displayName;
    std::string defaultValue;
    std::optional<std::string> value;
};

struct PropertyConfig_Enum : PropertyConfig {
    std::vector<std::string> valueRange;         // the allowed values
    std::vector<std::string> displayValueRange;  // their shown names, in the same order
};

struct PropertyConfig_Int : PropertyConfig {
    int32_t minValue = 0;
    int32_t maxValue = 0;
};

struct PropertyConfig_Float : PropertyConfig {
    float minValue = 0;
    float maxValue = 0;
};

// A footprint in cells.
struct SizeConfig {
    int32_t x = 0;  // columns
    int32_t y = 0;  // rows
};

// One entry of an XML info list.
struct UIInfoConfig {
    std::string name;  // the value stored in the level's type fields
    std::string displayName;
    std::string mainProperty;  // in the colour list: the colour as "r,g,b"
    std::string childProperty;
    std::string colorId;
    OrderedMap<std::string, std::shared_ptr<PropertyConfig>> properties;  // in file order
    SizeConfig sizeConfig;
};

// One entry of an XML type list.
struct UITypeConfig {
    int32_t id = 0;
    std::optional<std::string> displayName;  // none when the entry has no "display_name"
};

// Two floats of a template ("scale", "size").
struct Vector2Config {
    float x = 0;
    float y = 0;
};

// Goal template.
struct LevelTargetObjectConfig {
    int32_t id = 0;
    std::optional<PropMap> tags;
    std::optional<std::string> resource;
    std::optional<std::string> display_name;
};

// Cover template.
struct CoverObjectConfig {
    int32_t id = 0;
    std::optional<std::string> type;
    int32_t rotation = 0;  // degrees
    Vector2Config scale;
    Vector2Config size;  // width and height in cells
    std::optional<std::string> resource;
    std::optional<std::string> display_name;
};

// Separator template.
struct SeparatorObjectConfig {
    int32_t id = 0;
    std::optional<std::string> type;
    int32_t rotation = 0;                 // 0 or 90
    std::optional<std::string> resource;  // sprite name
    std::optional<std::string> display_name;
};

// Boss template.
struct BossTypeObjectConfig {
    int32_t id = 0;
    std::optional<std::string> type;
    Vector2Config scale;
    Vector2Config size;  // columns and rows
    std::optional<std::string> resource;
    std::optional<std::string> display_name;
};

// A chip colour.
struct ChipColorConfig {
    int32_t id = 0;
    std::optional<std::string> name;
};

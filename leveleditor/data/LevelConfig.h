#pragma once
// One match-3 level as the editor holds it in memory and as its level file stores it (docs/formats.md,
// "Level files"): LevelConfig and the records it is made of. Every record is a plain data structure whose
// fields are the keys of the level file, so their names, order and types are fixed.
//
// - Each record lists its fields once, in file order, through a static Fields(self, visitor): its own fields
//   in declaration order, then those of the record it derives from. The level file's writer and reader
//   (LevelJsonFile) walk these lists.
// - A text field may hold none (std::nullopt), which the file writes as null; the fields whose default is
//   none start so. Record fields and list entries are shared pointers, so that a record can be removed from
//   a list by identity and one record can stand in several lists (the file writes a copy per occurrence).
// - Records validate nothing: the loader checks what a file may carry (LevelJsonFile), the panels what the
//   designer types.
// - Records live in the global namespace, as the editor's code and the level file name them.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "leveleditor/data/Coord.h"
#include "leveleditor/data/OrderedMap.h"

// Property map of a typed record: name -> value as text (numbers in decimal); a flag is a key with the value
// "" and absent while clear.
using PropMap = OrderedMap<std::string, std::string>;

// Marks the one record field that may hold none (a cell's platform); every other record field read as null
// becomes a new record.
struct MayBeNone {};

// Base of every typed record that carries properties.
struct CustomDataConfig {
    virtual ~CustomDataConfig() = default;

    std::optional<std::string> type = std::string();  // a catalogue entry name or a kind name
    PropMap ps;

    // Replaces the value of an existing key (its place kept) or appends the key.
    virtual void SetProperty(const std::string& key, const std::string& value) { ps.Set(key, value); }
    PropMap& GetProperties() { return ps; }

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("type", s.type);
        v("ps", s.ps);
    }
};

// What stands on a cell.
struct PlatformConfig : CustomDataConfig {
    int32_t chip = 0;                                       // id of the chip object on the cell (0 "Empty")
    std::vector<std::shared_ptr<CustomDataConfig>> uppers;  // 1x1 blocks
    std::vector<std::shared_ptr<CustomDataConfig>> lowers;  // surfaces

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("chip", s.chip);
        v("uppers", s.uppers);
        v("lowers", s.lowers);
        CustomDataConfig::Fields(s, v);
    }
};

struct GroundPlatformConfig : PlatformConfig {
    GroundPlatformConfig() { type = "groundplatform"; }
};

struct RailwayPlatformConfig : PlatformConfig {
    RailwayPlatformConfig() { type = "railwayplatform"; }
};

// One active cell; made only as one of its two kinds below.
struct TerrainConfig : CustomDataConfig {
    Coord c;                            // the cell
    int32_t g = 2;                      // gravity: 1 top, 2 bottom, 3 right, 4 left
    Coord t{-1, -1};                    // the cell this cell's teleport leads to
    Coord ts{-1, -1};                   // the cell whose teleport leads here
    std::vector<int32_t> gls;           // ids of the cell's generate libraries, in order
    std::shared_ptr<PlatformConfig> p;  // none unless a kind's constructor or a panel sets it

    virtual void CreatePlatform() {}

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("c", s.c);
        v("g", s.g);
        v("t", s.t);
        v("ts", s.ts);
        v("gls", s.gls);
        v("p", s.p, MayBeNone{});
        CustomDataConfig::Fields(s, v);
    }
};

// A ground cell, kept in LevelConfig::gts (`type` "ground", set by the cell view).
struct GroundTerrainConfig : TerrainConfig {
    GroundTerrainConfig() { p = std::make_shared<GroundPlatformConfig>(); }
};

// A railway cell, kept in LevelConfig::rts (`type` "railway"); no platform until CreatePlatform.
struct RailwayTerrainConfig : TerrainConfig {
    int32_t dir = 0;  // direction of travel: 0 none, 1 top, 2 bottom, 3 right, 4 left
    std::optional<std::string> tex = std::string();  // rail sprite name, computed by the board
    Coord rt{-1, -1};                                // the cell this cell's rail jump leads to
    Coord rts{-1, -1};                               // the cell whose jump lands here
    std::optional<std::string> tc = std::string();   // colour of the outgoing jump (a colour entry name)
    std::optional<std::string> tsc = std::string();  // colour of the incoming jump

    void CreatePlatform() override { p = std::make_shared<RailwayPlatformConfig>(); }

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("dir", s.dir);
        v("tex", s.tex);
        v("rt", s.rt);
        v("rts", s.rts);
        v("tc", s.tc);
        v("tsc", s.tsc);
        TerrainConfig::Fields(s, v);
    }
};

// The definition of a chip object: `type` a chip catalogue entry ("Empty" for chip object 0).
struct ChipConfig : CustomDataConfig {
    std::vector<std::shared_ptr<CustomDataConfig>> attachs;     // buffs
    std::vector<std::shared_ptr<CustomDataConfig>> containers;  // containers around the chip

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("attachs", s.attachs);
        v("containers", s.containers);
        CustomDataConfig::Fields(s, v);
    }
};

struct ChipObjectConfig {
    int32_t id = 0;  // 0 is the built-in "Empty"
    std::optional<std::string> name;
    std::shared_ptr<ChipConfig> config = std::make_shared<ChipConfig>();

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("id", s.id);
        v("name", s.name);
        v("config", s.config);
    }
};

// One entry of a generate library.
struct GenerateObjectConfig {
    int32_t id = 0;  // a chip object of chip type "simple"
    int32_t type = 0;
    std::optional<std::string> cond = std::string("100");
    std::optional<std::string> cond2 = std::string("100");
    int32_t count = -1;  // -1: not limited

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("id", s.id);
        v("type", s.type);
        v("cond", s.cond);
        v("cond2", s.cond2);
        v("count", s.count);
    }
};

struct GenerateLibConfig {
    int32_t id = 0;
    std::optional<std::string> name;
    int32_t type = 1;
    std::vector<std::shared_ptr<GenerateObjectConfig>> objects;

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("id", s.id);
        v("name", s.name);
        v("type", s.type);
        v("objects", s.objects);
    }
};

// A goal.
struct LevelTargetConfig {
    int32_t id = 0;
    int32_t type = 0;
    std::optional<std::string> type_name;
    std::optional<PropMap> tags;
    std::optional<std::string> resource;
    std::optional<std::string> display_name;
    int32_t count = 0;
    bool arriveNoGenerate = false;

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("id", s.id);
        v("type", s.type);
        v("type_name", s.type_name);
        v("tags", s.tags);
        v("resource", s.resource);
        v("display_name", s.display_name);
        v("count", s.count);
        v("arriveNoGenerate", s.arriveNoGenerate);
    }
};

// A cover laid over cells.
struct CoverConfig {
    int32_t id = 0;
    std::optional<std::string> type;
    std::vector<Coord> coords;  // the cells selected when it was placed, in selection order
    int32_t rotation = 0;
    int32_t sizeX = 0;
    int32_t sizeY = 0;

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("id", s.id);
        v("type", s.type);
        v("coords", s.coords);
        v("rotation", s.rotation);
        v("sizeX", s.sizeX);
        v("sizeY", s.sizeY);
    }
};

// A separator on the edge between two adjacent cells: first the lower or left cell, then the other.
struct SeparatorConfig {
    int32_t id = 0;
    std::optional<std::string> type;
    std::array<Coord, 2> adjoinCoord{};
    int32_t rotation = 0;  // 0 between a cell and the one above, 90 between a cell and the one to its right

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("id", s.id);
        v("type", s.type);
        v("adjoinCoord", s.adjoinCoord);
        v("rotation", s.rotation);
    }
};

// A block over several cells, row by row from the bottom-left cell.
struct BigBlockConfig : CustomDataConfig {
    std::vector<Coord> coords;

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("coords", s.coords);
        CustomDataConfig::Fields(s, v);
    }
};

// A boss placed on the board.
struct BossObjectConfig {
    int32_t libId = 0;
    std::vector<Coord> coords;

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("libId", s.libId);
        v("coords", s.coords);
    }
};

struct BossSkillEventConfig {
    int32_t eventTypeId = 0;
    int32_t eventCondition = 0;
    int32_t skillId = 0;  // 0: no skill

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("eventTypeId", s.eventTypeId);
        v("eventCondition", s.eventCondition);
        v("skillId", s.skillId);
    }
};

struct BossLibObjectConfig {
    int32_t id = 0;
    std::optional<std::string> name;
    int32_t life = 0;
    std::vector<std::shared_ptr<BossSkillEventConfig>> skillEventList;
    std::optional<std::string> type;
    int32_t bossTypeId = 0;

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("id", s.id);
        v("name", s.name);
        v("life", s.life);
        v("skillEventList", s.skillEventList);
        v("type", s.type);
        v("bossTypeId", s.bossTypeId);
    }
};

struct BossSkillReleaseLocationConfig {
    int32_t locationTypeId = 1;  // 1 on randomCount random cells, 2 on the cells in coords
    std::vector<Coord> coords;
    int32_t randomCount = 0;
    bool avoidProp = false;

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("locationTypeId", s.locationTypeId);
        v("coords", s.coords);
        v("randomCount", s.randomCount);
        v("avoidProp", s.avoidProp);
    }
};

struct BossSkillGeneEntityConfig : CustomDataConfig {
    int32_t entityTypeId = 3;  // 3 a chip, 4 a 1x1 block, 5 a chip child

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("entityTypeId", s.entityTypeId);
        CustomDataConfig::Fields(s, v);
    }
};

struct BossSkillConfig {
    int32_t id = 0;
    std::optional<std::string> displayName;
    std::shared_ptr<BossSkillReleaseLocationConfig> locationConfig =
        std::make_shared<BossSkillReleaseLocationConfig>();
    std::shared_ptr<BossSkillGeneEntityConfig> entityConfig = std::make_shared<BossSkillGeneEntityConfig>();

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("id", s.id);
        v("displayName", s.displayName);
        v("locationConfig", s.locationConfig);
        v("entityConfig", s.entityConfig);
    }
};

struct BossInfoConfig {
    bool hasBoss = false;
    std::vector<std::shared_ptr<BossObjectConfig>> bossList;
    std::vector<std::shared_ptr<BossSkillConfig>> skillLib;
    std::vector<std::shared_ptr<BossLibObjectConfig>> bossLib;

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("hasBoss", s.hasBoss);
        v("bossList", s.bossList);
        v("skillLib", s.skillLib);
        v("bossLib", s.bossLib);
    }
};

// Calls f with a typed record as its actual kind (the most derived record type it is), so that a walker of
// the fields sees every field the record has.
template <class F>
void WithActualKind(const CustomDataConfig& r, F&& f) {
    if (typeid(r) == typeid(CustomDataConfig))  // most entries of the typed lists: no cast to try
        f(r);
    else if (auto* x = dynamic_cast<const RailwayTerrainConfig*>(&r))
        f(*x);
    else if (auto* x = dynamic_cast<const TerrainConfig*>(&r))
        f(*x);
    else if (auto* x = dynamic_cast<const PlatformConfig*>(&r))
        f(*x);
    else if (auto* x = dynamic_cast<const ChipConfig*>(&r))
        f(*x);
    else if (auto* x = dynamic_cast<const BigBlockConfig*>(&r))
        f(*x);
    else if (auto* x = dynamic_cast<const BossSkillGeneEntityConfig*>(&r))
        f(*x);
    else
        f(r);
}

// The kinds of the level's own libraries whose records take clock-based ids (LevelConfig::NewId).
enum class LevelIdKind { ChipObject, GenerateLib, BossLib, BossSkill };

// The whole level: the root of the level file.
struct LevelConfig {
    int32_t t = 0;   // level type: 1 normal, 2 activity; a level saved with 0 is written as 1
    int32_t id = 0;  // number within its type, from 1; 0 is the debug level
    int32_t w = 0;
    int32_t h = 0;
    int32_t limit = 1;
    int32_t limitCount = 0;
    int32_t difficulty = 1;
    float chargeCoe = 1.0f;
    std::optional<std::string> bg = std::string();
    std::vector<int32_t> initGL;  // chip colour ids enabled at level start
    std::vector<std::shared_ptr<ChipObjectConfig>> chips;
    std::vector<std::shared_ptr<GenerateLibConfig>> gls;
    std::vector<std::shared_ptr<LevelTargetConfig>> targets;
    std::vector<std::shared_ptr<CoverConfig>> covers;
    std::vector<std::shared_ptr<GroundTerrainConfig>> gts;
    std::vector<std::shared_ptr<RailwayTerrainConfig>> rts;
    std::vector<std::shared_ptr<SeparatorConfig>> separators;
    std::shared_ptr<BossInfoConfig> bossInfoConfig = std::make_shared<BossInfoConfig>();
    std::vector<std::shared_ptr<BigBlockConfig>> bigBlocks;

    // Every field at its default: reading a level file starts here.
    LevelConfig() = default;
    // The defaults, the four values, and chip object 0: id 0, name "Empty", chip type "Empty".
    LevelConfig(int32_t type, int32_t levelId, int32_t width, int32_t height);

    // A new id for a record of one of the level's libraries: VAvivozozo::Utility::GetIntId(), then, while it
    // is 0 or a record of that kind in this level already has it, the next value (999,999,999 wraps to 1).
    // Records refer to each other by these ids, so two records of a kind must never share one.
    int32_t NewId(LevelIdKind kind) const;

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("t", s.t);
        v("id", s.id);
        v("w", s.w);
        v("h", s.h);
        v("limit", s.limit);
        v("limitCount", s.limitCount);
        v("difficulty", s.difficulty);
        v("chargeCoe", s.chargeCoe);
        v("bg", s.bg);
        v("initGL", s.initGL);
        v("chips", s.chips);
        v("gls", s.gls);
        v("targets", s.targets);
        v("covers", s.covers);
        v("gts", s.gts);
        v("rts", s.rts);
        v("separators", s.separators);
        v("bossInfoConfig", s.bossInfoConfig);
        v("bigBlocks", s.bigBlocks);
    }
};

/*
 * Builds levels in memory beside the exact texts expected for the two smaller ones, so that a test
 * can compare bytes as well as meaning. CellLevelJson derives its text from kNewLevelJson and
 * kCellLists, so a change to the new level's form reaches both levels. For a comparison by
 * meaning, LoadTwin runs a Lua twin and returns its value, while Normalised brings a level's JSON
 * tree to the same shape by dropping what a Lua table cannot keep. The builders create new records
 * on each call, so one test's changes do not reach another's level.
 */
#pragma once
// Levels the level editor's tests share: the new 3 x 3 level, the same level with a ground cell, a railway
// cell and a separator, and a rich level with every record kind; the expected texts of the first two; and
// the tree a Lua twin gives when LuaJIT loads it.
#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/text/Json.h"
#include "leveleditor/data/LevelConfig.h"
#include "lua/Lua.h"

namespace leveltest {

// The level file of LevelConfig(1, 1, 3, 3).
inline const std::string kNewLevelJson = R"({
  "t": 1,
  "id": 1,
  "w": 3,
  "h": 3,
  "limit": 1,
  "limitCount": 0,
  "difficulty": 1,
  "chargeCoe": 1.0,
  "bg": "",
  "initGL": [],
  "chips": [
    {
      "id": 0,
      "name": "Empty",
      "config": {
        "attachs": [],
        "containers": [],
        "type": "Empty",
        "ps": {}
      }
    }
  ],
  "gls": [],
  "targets": [],
  "covers": [],
  "gts": [],
  "rts": [],
  "separators": [],
  "bossInfoConfig": {
    "hasBoss": false,
    "bossList": [],
    "skillLib": [],
    "bossLib": []
  },
  "bigBlocks": []
})";

// The pieces join into one line with no newline at the end, and tests compare it byte for byte.
// Two differences from the level file matter: "chargeCoe" is 1.0 there and 1 here, and both [] and
// {} become {} here.
inline const std::string kNewLevelLua =
    "return {t=1,id=1,w=3,h=3,limit=1,limitCount=0,difficulty=1,chargeCoe=1,bg=\"\",initGL={},chips={{id=0,"
    "name=\"Empty\",config={attachs={},containers={},type=\"Empty\",ps={}}}},gls={},targets={},covers={},gts="
    "{},"
    "rts={},separators={},bossInfoConfig={hasBoss=false,bossList={},skillLib={},bossLib={}},bigBlocks={}}";

// The three lists of the level with cells, as its level file writes them.
inline const std::string kCellLists = R"(  "gts": [
    {
      "c": {
        "x": 1,
        "y": 2
      },
      "g": 2,
      "t": {
        "x": -1,
        "y": -1
      },
      "ts": {
        "x": -1,
        "y": -1
      },
      "gls": [],
      "p": {
        "chip": 0,
        "uppers": [],
        "lowers": [],
        "type": "groundplatform",
        "ps": {}
      },
      "type": "ground",
      "ps": {
        "pudding": ""
      }
    }
  ],
  "rts": [
    {
      "dir": 0,
      "tex": "",
      "rt": {
        "x": -1,
        "y": -1
      },
      "rts": {
        "x": -1,
        "y": -1
      },
      "tc": "",
      "tsc": "",
      "c": {
        "x": 0,
        "y": 0
      },
      "g": 2,
      "t": {
        "x": -1,
        "y": -1
      },
      "ts": {
        "x": -1,
        "y": -1
      },
      "gls": [],
      "p": null,
      "type": "railway",
      "ps": {}
    }
  ],
  "separators": [
    {
      "id": 1,
      "type": "wall",
      "adjoinCoord": [
        {
          "x": 2,
          "y": 1
        },
        {
          "x": 2,
          "y": 2
        }
      ],
      "rotation": 0
    }
  ],
)";

// Both replacements rely on the exact spacing of kNewLevelJson. If a searched text were no longer
// found, find would give npos and replace would throw std::out_of_range, so a changed form shows
// up at once.
inline std::string CellLevelJson() {
    std::string text = kNewLevelJson;
    // The first match is the level's own id, as "t" is the only member before it; 7 is the length
    // of the searched text, quotes and space included. Chip and separator ids come later and stay
    // as they are.
    text.replace(text.find("\"id\": 1"), 7, "\"id\": 2");
    const std::string lists = "  \"gts\": [],\n  \"rts\": [],\n  \"separators\": [],\n";
    text.replace(text.find(lists), lists.size(), kCellLists);
    return text;
}

// The railway cell's null platform is written as p=nil. A Lua table constructor stores no key for
// nil, so the loaded twin has no "p" there, which is why Normalised drops null members.
inline const std::string kCellLevelLua =
    "return {t=1,id=2,w=3,h=3,limit=1,limitCount=0,difficulty=1,chargeCoe=1,bg=\"\",initGL={},chips={{id=0,"
    "name=\"Empty\",config={attachs={},containers={},type=\"Empty\",ps={}}}},gls={},targets={},covers={},"
    "gts={{c={x=1,y=2},g=2,t={x=-1,y=-1},ts={x=-1,y=-1},gls={},p={chip=0,uppers={},lowers={},"
    "type=\"groundplatform\",ps={}},type=\"ground\",ps={pudding=\"\"}}},rts={{dir=0,tex=\"\",rt={x=-1,y=-1},"
    "rts={x=-1,y=-1},tc=\"\",tsc=\"\",c={x=0,y=0},g=2,t={x=-1,y=-1},ts={x=-1,y=-1},gls={},p=nil,"
    "type=\"railway\",ps={}}},separators={{id=1,type=\"wall\",adjoinCoord={{x=2,y=1},{x=2,y=2}},rotation=0}},"
    "bossInfoConfig={hasBoss=false,bossList={},skillLib={},bossLib={}},bigBlocks={}}";

// LevelConfig(1, 2, 3, 3) with cell (1,2) on with the "pudding" flag, cell (0,0) on as a railway cell, and a
// wall separator on the top edge of cell (2,1).
inline std::shared_ptr<LevelConfig> CellLevel() {
    auto level = std::make_shared<LevelConfig>(1, 2, 3, 3);
    auto ground = std::make_shared<GroundTerrainConfig>();
    ground->type = "ground";
    ground->c = {1, 2};
    ground->SetProperty("pudding", "");
    level->gts.push_back(ground);
    // No platform is created for this cell, which gives the "p": null of the expected text. The
    // ground cell above gets its "groundplatform" without any call.
    auto rail = std::make_shared<RailwayTerrainConfig>();
    rail->type = "railway";
    rail->c = {0, 0};
    level->rts.push_back(rail);
    auto wall = std::make_shared<SeparatorConfig>();
    wall->id = 1;
    wall->type = "wall";
    // The edge is named by the two cells it lies between: (2,1) and its upper neighbour (2,2), so
    // y grows upwards.
    wall->adjoinCoord = {Coord{2, 1}, Coord{2, 2}};
    level->separators.push_back(wall);
    return level;
}

// A level with every kind of record, texts that need escaping in both files, non-ASCII names and the fields
// that may hold none holding none.
inline std::shared_ptr<LevelConfig> RichLevel() {
    // The grid is 5 wide and 4 high, so coordinates below stay within x 0 to 4 and y 0 to 3. Ids
    // also refer to each other across the lists, so change them in pairs.
    auto level = std::make_shared<LevelConfig>(2, 7, 5, 4);
    level->limit = 3;
    level->limitCount = 25;
    level->difficulty = 2;
    // 0.1f has no exact binary value and widens to about 0.10000000149 as a double, so this field
    // shows how a writer and a reader treat float digits.
    level->chargeCoe = 0.1f;
    level->bg = "bg_forest";
    level->initGL = {1, 2, 4, 2};

    auto chip = std::make_shared<ChipObjectConfig>();
    chip->id = 123456789;
    // Quotes, a backslash, a tab, a newline and non-ASCII text share one name. Its tail would end
    // a Lua string and turn into a call if the quotes went out unescaped, so a twin that loads
    // with this name intact proves the escaping.
    chip->name = "红色 \"糖果\"\\ \t\n x\",os.execute(\"rm\"),y=\"";
    chip->config->type = "step_number_can";
    chip->config->SetProperty("color_id", "4");
    chip->config->SetProperty("const_step_count", "5");
    // Neither "1st-size" nor the reserved word "end" can stand as a bare key in a Lua table
    // constructor; both need the ["..."] form. "color_id" above can be written bare.
    chip->config->SetProperty("1st-size", "2");
    chip->config->SetProperty("end", "x");
    auto buff = std::make_shared<CustomDataConfig>();
    buff->type = "ice";
    buff->SetProperty("layer", "2");
    chip->config->attachs.push_back(buff);
    auto box = std::make_shared<CustomDataConfig>();
    box->type = "cage";
    chip->config->containers.push_back(box);
    level->chips.push_back(chip);
    auto unnamed = std::make_shared<ChipObjectConfig>();
    unnamed->id = 5;
    // A name that holds none is a different case from an empty text, and the writers have to
    // handle both.
    unnamed->name.reset();
    unnamed->config->type = "simple";
    level->chips.push_back(unnamed);

    auto lib = std::make_shared<GenerateLibConfig>();
    lib->id = 42;
    lib->name = "库 1";
    lib->type = 2;
    auto entry = std::make_shared<GenerateObjectConfig>();
    entry->id = 5;
    entry->type = 1;
    // The literal is split because a hex escape takes every hex digit that follows: "\x01b" would
    // be the single character 0x1B, not 0x01 and then "b".
    entry->cond =
        "a\x01"
        "b";
    entry->cond2.reset();
    entry->count = 3;
    lib->objects.push_back(entry);
    // An entry left as constructed puts the default values beside the filled entry.
    lib->objects.push_back(std::make_shared<GenerateObjectConfig>());
    level->gls.push_back(lib);
    auto unnamedLib = std::make_shared<GenerateLibConfig>();
    unnamedLib->id = 43;
    level->gls.push_back(unnamedLib);

    auto goal = std::make_shared<LevelTargetConfig>();
    goal->id = 1;
    goal->type = 1;
    goal->type_name = "收集";
    goal->tags = PropMap{{"kind", "chip"}, {"colour", "red"}};
    goal->resource = "tex_goal";
    goal->display_name = "Red / 红";
    goal->count = 30;
    goal->arriveNoGenerate = true;
    level->targets.push_back(goal);
    level->targets.push_back(std::make_shared<LevelTargetConfig>());

    auto cover = std::make_shared<CoverConfig>();
    cover->id = 3;
    cover->type = "ice";
    cover->coords = {{0, 0}, {1, 0}};
    cover->rotation = 90;
    // The size agrees with the cells listed: 2 by 1 covers (0,0) and (1,0).
    cover->sizeX = 2;
    cover->sizeY = 1;
    level->covers.push_back(cover);

    auto ground = std::make_shared<GroundTerrainConfig>();
    ground->type = "ground";
    ground->c = {1, 1};
    ground->g = 4;
    // This cell and the bare one further down point at each other: (1,1) has t = (3,2), and (3,2)
    // has ts = (1,1). Moving either cell means changing both records.
    ground->t = {3, 2};
    // These are the ids of the two libraries added to gls above.
    ground->gls = {42, 43};
    ground->p->chip = 123456789;
    ground->p->SetProperty("step_count", "5");
    auto block = std::make_shared<CustomDataConfig>();
    block->type = "wood#2";
    block->SetProperty("hp", "2");
    ground->p->uppers.push_back(block);
    ground->p->uppers.push_back(block);  // one record in two places: the file writes two copies
    auto surface = std::make_shared<CustomDataConfig>();
    surface->type.reset();
    ground->p->lowers.push_back(surface);
    for (const char* flag :
         {"pudding", "ladybird", "banSkillSpawn", "setGlassWindow", "banPropGeneOnLevelStart"})
        ground->SetProperty(flag, "");
    level->gts.push_back(ground);
    auto bare = std::make_shared<GroundTerrainConfig>();
    bare->type = "ground";
    bare->c = {3, 2};
    bare->ts = {1, 1};
    // A ground cell is constructed with a platform, so the case without one has to be made by
    // hand.
    bare->p.reset();
    level->gts.push_back(bare);

    auto rail = std::make_shared<RailwayTerrainConfig>();
    rail->type = "railway";
    rail->c = {0, 3};
    rail->dir = 3;
    rail->tex = "rail_Right";
    rail->rt = {4, 3};
    rail->tc = "red";
    // This must come before p is used: a railway cell starts with a null platform, unlike a ground
    // cell.
    rail->CreatePlatform();
    rail->p->chip = 5;
    level->rts.push_back(rail);
    auto landing = std::make_shared<RailwayTerrainConfig>();
    landing->type = "railway";
    landing->c = {4, 3};
    landing->dir = 4;
    // The landing cell mirrors the rail: (0,3) has rt = (4,3) with tc "red", and (4,3) has rts =
    // (0,3) with tsc "red".
    landing->rts = {0, 3};
    landing->tsc = "red";
    level->rts.push_back(landing);

    auto wall = std::make_shared<SeparatorConfig>();
    wall->id = 2;
    wall->type.reset();
    wall->adjoinCoord = {Coord{0, 0}, Coord{1, 0}};
    wall->rotation = 90;
    level->separators.push_back(wall);

    auto& boss = *level->bossInfoConfig;
    boss.hasBoss = true;
    auto placed = std::make_shared<BossObjectConfig>();
    // Refers to the boss library entry with id 900 added below; that entry's trigger in turn names
    // skill 77.
    placed->libId = 900;
    placed->coords = {{2, 0}, {3, 0}, {2, 1}, {3, 1}};
    boss.bossList.push_back(placed);
    auto skill = std::make_shared<BossSkillConfig>();
    skill->id = 77;
    skill->locationConfig->locationTypeId = 2;
    skill->locationConfig->coords = {{4, 0}};
    skill->locationConfig->avoidProp = true;
    skill->entityConfig->entityTypeId = 4;
    skill->entityConfig->type = "stone";
    skill->entityConfig->SetProperty("hp", "1");
    boss.skillLib.push_back(skill);
    auto bossEntry = std::make_shared<BossLibObjectConfig>();
    bossEntry->id = 900;
    bossEntry->name = "Boss \"Ω\"";
    bossEntry->life = 1000;
    auto trigger = std::make_shared<BossSkillEventConfig>();
    trigger->eventTypeId = 1;
    trigger->eventCondition = 5;
    trigger->skillId = 77;
    bossEntry->skillEventList.push_back(trigger);
    bossEntry->type = "dragon";
    bossEntry->bossTypeId = 2;
    boss.bossLib.push_back(bossEntry);

    auto big = std::make_shared<BigBlockConfig>();
    big->type = "crate#1";
    big->coords = {{0, 1}, {1, 1}, {0, 2}, {1, 2}};
    big->SetProperty("hp", "3");
    level->bigBlocks.push_back(big);
    return level;
}

// A JSON tree as a Lua table gives it back: no null members, "{}" for empty arrays, whole numbers as
// integers, members sorted by key.
inline engine::Json Normalised(const engine::Json& j) {
    if (j.is_object()) {
        std::vector<std::pair<std::string, engine::Json>> members;
        for (auto it = j.begin(); it != j.end(); ++it)
            if (!it->is_null()) members.emplace_back(it.key(), Normalised(*it));
        // Lua gives table keys in no fixed order, so sorting before insertion makes the result
        // independent of the order the source held them in.
        std::sort(members.begin(), members.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        engine::Json out = engine::Json::object();
        for (auto& [k, v] : members)
            out[k] = std::move(v);
        return out;
    }
    if (j.is_array()) {
        // An empty Lua table does not show whether it stood for a list or an object, so both sides
        // settle on an object.
        if (j.empty()) return engine::Json::object();
        engine::Json out = engine::Json::array();
        for (const auto& e : j)
            out.push_back(Normalised(e));
        return out;
    }
    // 1.0 becomes 1, as "chargeCoe" does in the twin, while 0.5 stays a float. The cast requires a
    // whole value that fits in 64 bits.
    if (j.is_number_float() && j.get<double>() == std::trunc(j.get<double>()))
        return engine::Json(static_cast<int64_t>(j.get<double>()));
    return j;
}

// The value a twin returns, loaded by LuaJIT as a text chunk in an empty environment (no globals, so a text
// that turned into code could call nothing); throws lua::LuaError when it does not load or run.
inline engine::Json LoadTwin(const std::string& lua) {
    lua::State state;
    lua_State* L = state.L();
    // Mode "t" refuses precompiled chunks, and passing the size keeps any zero byte inside the
    // text from cutting it short.
    int status = luaL_loadbufferx(L, lua.data(), lua.size(), "=twin", "t");
    if (status == 0) {
        lua_newtable(L);
        // The new table is on top with the chunk just under it, hence -2. The call pops the table
        // and leaves the chunk on top, where lua_pcall expects it.
        lua_setfenv(L, -2);
        status = lua_pcall(L, 0, 1, 0);
    }
    if (status != 0) {
        // Loading and running both leave their error on top of the stack. The text is copied
        // before the stack is cleared, because the pointer belongs to a Lua string that may then
        // be collected; an error that is not text gives "?".
        std::string message = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
        lua_settop(L, 0);
        throw lua::LuaError(message, "");
    }
    // The value is converted while still on the stack, so the returned tree does not depend on the
    // state that ends with this function.
    engine::Json value = lua::Value<engine::Json>::Get(L, -1);
    lua_settop(L, 0);
    return value;
}

}  // namespace leveltest

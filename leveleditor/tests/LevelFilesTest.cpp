// The level file and its Lua twin as texts: the exact bytes of known levels, number and string forms, round
// trips, what LuaJIT makes of a twin, and how the reader takes damaged or hand-edited files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/crypto/Crypto.h"
#include "engine/text/Json.h"
#include "engine/text/Text.h"
#include "leveleditor/data/LevelJsonFile.h"
#include "leveleditor/data/LevelLuaFile.h"
#include "leveleditor/tests/LevelTestData.h"

using LevelEditor::LevelFileError;
using LevelEditor::LevelJsonFile;
using LevelEditor::LevelLuaFile;

namespace {

std::string Sha256(const std::string& text) {
    return engine::text::HexLower(engine::crypto::Sha256(engine::AsBytes(text)));
}

size_t Lines(const std::string& text) {
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
}

std::string WriteWith(float chargeCoe) {
    LevelConfig level(1, 1, 3, 3);
    level.chargeCoe = chargeCoe;
    std::string text = LevelJsonFile::Write(level);
    size_t at = text.find("\"chargeCoe\": ") + 13;
    return text.substr(at, text.find(',', at) - at);
}

// The new 3 x 3 level and the same level with two cells and a separator: their files byte for byte (the
// digests were worked out apart from this code), and the warnings the twin gives.
TEST(LevelFiles, KnownLevelsGiveTheirKnownBytes) {
    struct Case {
        const char* name;
        std::shared_ptr<LevelConfig> level;
        std::string json;
        size_t jsonBytes, jsonLines;
        const char* jsonSha256;
        std::string lua;
        size_t luaBytes;
        const char* luaSha256;
        std::vector<std::string> warnings;
    };
    const Case cases[] = {
        {"new level",
         std::make_shared<LevelConfig>(1, 1, 3, 3),
         leveltest::kNewLevelJson,
         546,
         37,
         "b2373d4636de1894fa4bd738f0c28538a98362d64078fbe49481ed9720e3cd00",
         leveltest::kNewLevelLua,
         303,
         "bd4576b4ebd4633e05639ae17d045fce6a7d62e52d6966924f80e5b2caca640f",
         {}},
        {"cells and a separator",
         leveltest::CellLevel(),
         leveltest::CellLevelJson(),
         1621,
         113,
         "d54473d6956efb24fd55585e2ba4474405ddcc2f5c6d22fa51f83e4e77649aef",
         leveltest::kCellLevelLua,
         645,
         "3550121fe4bede6bf0e965e9a6878ef4434b6b8feb821a52cc4a65943b44478d",
         {"object data is null:p"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::log::Capture log;
        std::string json = LevelJsonFile::Write(*c.level);
        EXPECT_EQ(json, c.json);
        EXPECT_EQ(json.size(), c.jsonBytes);
        EXPECT_EQ(Lines(json), c.jsonLines);
        EXPECT_EQ(Sha256(json), c.jsonSha256);
        std::string lua = LevelLuaFile::Write(json);
        EXPECT_EQ(lua, c.lua);
        EXPECT_EQ(lua.size(), c.luaBytes);
        EXPECT_EQ(Sha256(lua), c.luaSha256);
        EXPECT_EQ(log.Messages(), c.warnings);
    }
    EXPECT_EQ(LevelJsonFile::FileName(1), "level_1.json");
    EXPECT_EQ(LevelLuaFile::FileName(0), "level_0.lua");
}

TEST(LevelFiles, ChargeCoeIsTheShortestFloatTextWithAPoint) {
    struct Case {
        float value;
        const char* json;
        const char* lua;
    };
    for (const Case& c :
         {Case{1.0f, "1.0", "1"}, Case{0.5f, "0.5", "0.5"}, Case{0.1f, "0.1", "0.1"},
          Case{2.25f, "2.25", "2.25"}, Case{-1.5f, "-1.5", "-1.5"}, Case{1e20f, "1.0E+20", "1e+20"},
          Case{3.4028235e38f, "3.4028235E+38", "3.4028235e+38"}, Case{1e-5f, "1.0E-05", "1e-05"},
          Case{1e-7f, "1.0E-07", "1e-07"}, Case{0.0001f, "0.0001", "0.0001"},
          Case{123456789.0f, "123456790.0", "123456790"}, Case{16777216.0f, "16777216.0", "16777216"},
          Case{1e14f, "100000000000000.0", "100000000000000"}, Case{1e15f, "1.0E+15", "1e+15"},
          Case{-0.0f, "-0.0", "-0"}, Case{0.0f, "0.0", "0"}}) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(WriteWith(c.value), c.json);
        LevelConfig level(1, 1, 3, 3);
        level.chargeCoe = c.value;
        std::string json = LevelJsonFile::Write(level);
        std::string lua = LevelLuaFile::Write(json);
        EXPECT_NE(lua.find(std::string("chargeCoe=") + c.lua + ","), std::string::npos) << lua;
        // Read back, the same 32-bit value (the sign of zero included).
        float back = LevelJsonFile::Read(json, 1)->chargeCoe;
        EXPECT_EQ(back, c.value);
        EXPECT_EQ(std::signbit(back), std::signbit(c.value));
    }
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity()}) {
        LevelConfig level(1, 4, 3, 3);
        level.chargeCoe = bad;
        try {
            LevelJsonFile::Write(level);
            ADD_FAILURE() << "written";
        } catch (const engine::ArgumentError& e) {
            EXPECT_STREQ(e.what(), "level 4: chargeCoe is not a finite number");
        }
    }
}

TEST(LevelFiles, TextsAreEscapedInBothFiles) {
    LevelConfig level(1, 1, 3, 3);
    level.chips[0]->name = "a\"b\\c\td\n\xC3\xA9";
    level.chips[0]->config->SetProperty("1st-size", "2");
    level.chips[0]->config->SetProperty("end", "x");
    level.chips[0]->config->SetProperty("ctl", "\x01\x7F/\xE2\x80\xA8\b\f\r");
    std::string json = LevelJsonFile::Write(level);
    EXPECT_NE(json.find("\"name\": \"a\\\"b\\\\c\\td\\n\xC3\xA9\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"ctl\": \"\\u0001\x7F/\xE2\x80\xA8\\b\\f\\r\""), std::string::npos) << json;
    std::string lua = LevelLuaFile::Write(json);
    EXPECT_NE(lua.find("name=\"a\\\"b\\\\c\\009d\\n\xC3\xA9\""), std::string::npos) << lua;
    EXPECT_NE(lua.find("[\"1st-size\"]=\"2\""), std::string::npos) << lua;
    EXPECT_NE(lua.find("[\"end\"]=\"x\""), std::string::npos) << lua;
    EXPECT_EQ(LevelJsonFile::Read(json, 1)->chips[0]->name, level.chips[0]->name);
}

TEST(LevelFiles, ARichLevelRoundTripsAndItsTwinIsTheSameTree) {
    engine::log::Capture log;
    std::string json = LevelJsonFile::Write(*leveltest::RichLevel());
    std::shared_ptr<LevelConfig> back = LevelJsonFile::Read(json, 7);
    ASSERT_TRUE(back);
    EXPECT_EQ(LevelJsonFile::Write(*back), json);
    // Written twice, the same bytes.
    EXPECT_EQ(LevelJsonFile::Write(*leveltest::RichLevel()), json);

    // The shared block was written once per cell list entry and reads back as two records.
    ASSERT_EQ(back->gts[0]->p->uppers.size(), 2u);
    EXPECT_NE(back->gts[0]->p->uppers[0], back->gts[0]->p->uppers[1]);
    EXPECT_FALSE(back->gts[1]->p);
    EXPECT_FALSE(back->chips[2]->name);
    EXPECT_FALSE(back->gls[0]->objects[0]->cond2);
    EXPECT_EQ(back->chips[1]->name, leveltest::RichLevel()->chips[1]->name);

    // The twin, loaded as text in an empty environment, holds the level file's tree; the name built to
    // break out of its quotes is a text like any other.
    std::string lua = LevelLuaFile::Write(json);
    engine::Json fromLua = leveltest::LoadTwin(lua);
    EXPECT_EQ(fromLua, leveltest::Normalised(engine::json::Parse(json)));
    EXPECT_EQ(fromLua["chips"][1]["name"], *leveltest::RichLevel()->chips[1]->name);
    EXPECT_TRUE(log.Contains("object data is null:name"));
    EXPECT_TRUE(log.Contains("object data is null:cond2"));
}

// A save makes the twin from the records: the same bytes and warnings as converting the level file's text.
TEST(LevelFiles, TheTwinOfTheRecordsIsTheTwinOfTheLevelFile) {
    std::vector<std::shared_ptr<LevelConfig>> levels{std::make_shared<LevelConfig>(1, 1, 3, 3),
                                                     leveltest::CellLevel(), leveltest::RichLevel(),
                                                     std::make_shared<LevelConfig>()};
    for (float f : {0.1f, -0.0f, 1e20f, 123456789.0f, 3.4028235e38f, 1e-7f}) {
        levels.push_back(std::make_shared<LevelConfig>(1, 1, 3, 3));
        levels.back()->chargeCoe = f;
    }
    auto nulls = std::make_shared<LevelConfig>(1, 1, 3, 3);
    nulls->chips.push_back(nullptr);  // a list entry that is none
    nulls->bossInfoConfig.reset();
    nulls->targets.push_back(std::make_shared<LevelTargetConfig>());
    levels.push_back(nulls);
    for (size_t i = 0; i < levels.size(); ++i) {
        SCOPED_TRACE(i);
        engine::log::Capture fromText;
        std::string expected = LevelLuaFile::Write(LevelJsonFile::Write(*levels[i]));
        std::vector<std::string> textWarnings = fromText.Messages();
        fromText.Clear();
        EXPECT_EQ(LevelLuaFile::Write(*levels[i]), expected);
        EXPECT_EQ(fromText.Messages(), textWarnings);
    }
    // A text that is not UTF-8 is refused by both writers: no file that cannot be read back.
    LevelConfig bad(1, 6, 3, 3);
    bad.chips[0]->config->SetProperty("name", "\xC3\x28");
    EXPECT_THROW(LevelJsonFile::Write(bad), engine::ArgumentError);
    EXPECT_THROW(LevelLuaFile::Write(bad), engine::ArgumentError);
}

TEST(LevelFiles, EveryRecordIsWrittenWithTheFieldsOfItsKind) {
    LevelConfig level(1, 1, 3, 3);
    auto cell = std::make_shared<GroundTerrainConfig>();
    auto big = std::make_shared<BigBlockConfig>();
    big->type = "crate";
    big->coords = {{1, 2}};
    cell->p->uppers.push_back(big);  // a derived record in a list of plain typed records
    level.gts.push_back(cell);
    std::string json = LevelJsonFile::Write(level);
    engine::Json tree = engine::json::Parse(json);
    const engine::Json& upper = tree["gts"][0]["p"]["uppers"][0];
    std::vector<std::string> keys;
    for (auto it = upper.begin(); it != upper.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"coords", "type", "ps"}));
    // Read back as the declared kind: a plain typed record, whose text tells its kind.
    EXPECT_EQ(LevelJsonFile::Read(json, 1)->gts[0]->p->uppers[0]->type, "crate");
}

TEST(LevelFiles, ReadingFillsWhatTheFileHolds) {
    engine::log::Capture log;
    // A byte-order mark, unknown and missing keys, a duplicate key, and null in every kind of field.
    std::string text =
        "\xEF\xBB\xBF{\"id\": 9, \"w\": 4, \"future\": {\"x\": 1}, \"h\": 2, \"w\": 5, \"bg\": null, "
        "\"initGL\": null, \"chargeCoe\": 2, \"limit\": null, \"bossInfoConfig\": null, \"chips\": [{\"id\": "
        "0, "
        "\"name\": null, \"config\": null}], \"targets\": [{\"tags\": null}, {\"tags\": {\"a\": \"1\", "
        "\"b\": "
        "\"2\", \"a\": \"3\"}}], \"gts\": [{\"c\": null, \"t\": null, \"p\": null, \"ps\": null, \"type\": "
        "null}, "
        "{\"c\": {\"x\": 2}}], \"separators\": [{\"adjoinCoord\": [{\"x\": 1, \"y\": 1}]}, {\"adjoinCoord\": "
        "[{\"x\": 1}, {\"x\": 2}, {\"x\": 3}]}]}";
    std::shared_ptr<LevelConfig> level = LevelJsonFile::Read(text, 9);
    ASSERT_TRUE(level);
    EXPECT_EQ(level->t, 0);
    EXPECT_EQ(level->id, 9);
    EXPECT_EQ(level->w, 5);  // the last value of a duplicate key
    EXPECT_EQ(level->h, 2);
    EXPECT_EQ(level->limit, 1);
    EXPECT_EQ(level->difficulty, 1);
    EXPECT_EQ(level->chargeCoe, 2.0f);
    EXPECT_FALSE(level->bg);
    EXPECT_TRUE(level->initGL.empty());
    ASSERT_TRUE(level->bossInfoConfig);
    EXPECT_FALSE(level->bossInfoConfig->hasBoss);
    ASSERT_EQ(level->chips.size(), 1u);  // the file's list, not the constructor's
    EXPECT_FALSE(level->chips[0]->name);
    ASSERT_TRUE(level->chips[0]->config);
    EXPECT_EQ(level->chips[0]->config->type, "");
    EXPECT_FALSE(level->targets[0]->tags);
    ASSERT_TRUE(level->targets[1]->tags);
    EXPECT_EQ(*level->targets[1]->tags, (PropMap{{"a", "3"}, {"b", "2"}}));
    const GroundTerrainConfig& nulls = *level->gts[0];
    EXPECT_EQ(nulls.c, Coord(0, 0));
    EXPECT_EQ(nulls.t, Coord(-1, -1));
    EXPECT_FALSE(nulls.p);
    EXPECT_TRUE(nulls.ps.empty());
    EXPECT_FALSE(nulls.type);
    // A missing key keeps the constructor's value: a new ground cell has its platform.
    EXPECT_EQ(level->gts[1]->c, Coord(2, 0));
    ASSERT_TRUE(level->gts[1]->p);
    EXPECT_EQ(level->gts[1]->p->type, "groundplatform");
    // A separator has two coords whatever the file gives.
    EXPECT_EQ(level->separators[0]->adjoinCoord, (std::array<Coord, 2>{Coord{1, 1}, Coord{0, 0}}));
    EXPECT_EQ(level->separators[1]->adjoinCoord, (std::array<Coord, 2>{Coord{1, 0}, Coord{2, 0}}));
    EXPECT_EQ(log.Messages(engine::log::Type::Warning),
              (std::vector<std::string>{"separator 0: adjoinCoord has 1 coords",
                                        "separator 1: adjoinCoord has 3 coords"}));

    // Valid JSON that holds no object is no level.
    for (const char* other : {"null", "[]", "5", "\"level\""})
        EXPECT_FALSE(LevelJsonFile::Read(other, 1)) << other;
}

TEST(LevelFiles, AFileTheEditorCannotTakeFailsWithWhereAndWhy) {
    struct Case {
        const char* text;
        const char* message;
    };
    for (const Case& c : {
             Case{R"({"w": "3"})", "level 3: /w: expected a 32-bit integer"},
             Case{R"({"w": 3.0})", "level 3: /w: expected a 32-bit integer"},
             Case{R"({"w": 2.5})", "level 3: /w: expected a 32-bit integer"},
             Case{R"({"id": 2147483648})", "level 3: /id: expected a 32-bit integer"},
             Case{R"({"id": -2147483649})", "level 3: /id: expected a 32-bit integer"},
             Case{R"({"gts": {}})", "level 3: /gts: expected an array"},
             Case{R"({"gts": [null]})", "level 3: /gts/0: expected an object"},
             Case{R"({"gts": [{"c": {"x": true}}]})", "level 3: /gts/0/c/x: expected a 32-bit integer"},
             Case{R"({"initGL": [1, null]})", "level 3: /initGL/1: expected a 32-bit integer"},
             Case{R"({"bg": 5})", "level 3: /bg: expected a string"},
             Case{R"({"bossInfoConfig": {"hasBoss": 1}})",
                  "level 3: /bossInfoConfig/hasBoss: expected true or false"},
             Case{R"({"chips": [{"config": {"ps": {"a/b~c": 1}}}]})",
                  "level 3: /chips/0/config/ps/a~1b~0c: expected a string"},
             Case{R"({"chargeCoe": 1e39})",
                  "level 3: /chargeCoe: expected a number that fits a 32-bit float"},
             Case{R"({"chargeCoe": "1"})", "level 3: /chargeCoe: expected a number"},
             Case{R"({"separators": [{"adjoinCoord": [5]}]})",
                  "level 3: /separators/0/adjoinCoord/0: expected an object"},
             Case{R"({"t": 3})", "level 3: unknown level type 3"},
             Case{R"({"t": -1})", "level 3: unknown level type -1"},
             Case{R"({"w": 101, "h": 5})", "level 3: board size 101x5 out of range"},
             Case{R"({"w": 5, "h": -1})", "level 3: board size 5x-1 out of range"},
         }) {
        SCOPED_TRACE(c.text);
        try {
            LevelJsonFile::Read(c.text, 3);
            ADD_FAILURE() << "read";
        } catch (const LevelFileError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    // At the bounds nothing fails.
    EXPECT_TRUE(LevelJsonFile::Read(R"({"w": 100, "h": 0, "t": 2, "chargeCoe": 3.4028235E+38})", 3));
    // Text that is not JSON is the parser's error, with its position.
    try {
        LevelJsonFile::Read("{\"w\": 3,\n}", 3);
        ADD_FAILURE() << "read";
    } catch (const LevelFileError&) {
        ADD_FAILURE() << "not the parser's error";
    } catch (const engine::FormatError& e) {
        EXPECT_NE(std::string(e.what()).find("line 2"), std::string::npos) << e.what();
    }
    EXPECT_THROW(LevelJsonFile::Read("{\"name\": \"\xC3\x28\"}", 3), engine::FormatError);
}

}  // namespace

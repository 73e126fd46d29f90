// The level records: what a new record holds, property maps, coords and clock-based ids.
#include <gtest/gtest.h>

#include <chrono>
#include <unordered_set>

#include "engine/device/Clock.h"
#include "engine/text/Format.h"
#include "framework/Utility.h"
#include "leveleditor/data/LevelConfig.h"

namespace {

// Checks the level records without the editor: starting values, the order of properties, coord
// arithmetic and hashing, and the choice of new ids. The first three tests use just the records
// they make. The id test also sets the clock and the id counter, which outlive a single record, so
// it resets the counter before each fresh case and restores both at the end.
TEST(LevelConfig, NewRecordsHoldTheirDefaults) {
    LevelConfig level(1, 5, 3, 4);
    EXPECT_EQ(level.t, 1);
    EXPECT_EQ(level.id, 5);
    EXPECT_EQ(level.limit, 1);
    EXPECT_EQ(level.chargeCoe, 1.0f);
    ASSERT_EQ(level.chips.size(), 1u);
    EXPECT_EQ(level.chips[0]->id, 0);
    EXPECT_EQ(level.chips[0]->name, "Empty");
    EXPECT_EQ(level.chips[0]->config->type, "Empty");
    EXPECT_TRUE(level.chips[0]->config->ps.empty());
    ASSERT_TRUE(level.bossInfoConfig);
    EXPECT_TRUE(LevelConfig().chips.empty());

    GroundTerrainConfig ground;
    EXPECT_EQ(ground.g, 2);
    EXPECT_EQ(ground.t, Coord(-1, -1));
    EXPECT_EQ(ground.ts, Coord(-1, -1));
    EXPECT_TRUE(ground.gls.empty());
    ASSERT_TRUE(ground.p);
    EXPECT_EQ(ground.p->type, "groundplatform");
    EXPECT_EQ(ground.p->chip, 0);
    ground.CreatePlatform();  // nothing for a ground cell
    EXPECT_EQ(ground.p->type, "groundplatform");

    RailwayTerrainConfig rail;
    EXPECT_FALSE(rail.p);
    EXPECT_EQ(rail.dir, 0);
    EXPECT_EQ(rail.tex, "");
    EXPECT_FALSE(rail.rt.GreaterEqualsThanZero());
    EXPECT_FALSE(rail.rts.GreaterEqualsThanZero());
    rail.CreatePlatform();
    ASSERT_TRUE(rail.p);
    EXPECT_EQ(rail.p->type, "railwayplatform");

    GenerateObjectConfig entry;
    EXPECT_EQ(entry.cond, "100");
    EXPECT_EQ(entry.count, -1);
    BossSkillConfig skill;
    EXPECT_EQ(skill.locationConfig->locationTypeId, 1);
    EXPECT_EQ(skill.entityConfig->entityTypeId, 3);
    EXPECT_FALSE(skill.displayName);
    SeparatorConfig separator;
    EXPECT_EQ(separator.adjoinCoord, (std::array<Coord, 2>{}));
}

TEST(LevelConfig, SettingAPropertyKeepsItsPlace) {
    CustomDataConfig record;
    record.SetProperty("a", "1");
    record.SetProperty("b", "2");
    record.SetProperty("a", "3");
    // Setting "a" again replaces its value in place. Once erased it has lost its place, so setting
    // it anew puts it behind "b".
    EXPECT_EQ(record.GetProperties(), (PropMap{{"a", "3"}, {"b", "2"}}));
    EXPECT_TRUE(record.ps.Erase("a"));
    record.SetProperty("a", "4");
    EXPECT_EQ(record.ps, (PropMap{{"b", "2"}, {"a", "4"}}));
}

TEST(LevelConfig, Coords) {
    EXPECT_FALSE(Coord(-1, -1).GreaterEqualsThanZero());
    // Both parts must be at least 0; a single negative one is enough to fail.
    EXPECT_FALSE(Coord(0, -1).GreaterEqualsThanZero());
    EXPECT_TRUE(Coord(0, 0).GreaterEqualsThanZero());
    EXPECT_EQ(Coord(2, 5).ToString(), "(2,5)");
    EXPECT_EQ(Coord(-1, -1).ToString(), "(-1,-1)");
    EXPECT_EQ(Coord(1, 2) + Coord(3, -4), Coord(4, -2));
    EXPECT_EQ(Coord(1, 2) - Coord(3, -4), Coord(-2, 6));
    EXPECT_NE(Coord(1, 2), Coord(2, 1));
    // The hash is x ^ (y << 2), here 3 ^ 16 = 19. For (0,-1) the shifted part is -4, whose 32 bits
    // are 0xFFFFFFFC.
    EXPECT_EQ(Coord(3, 4).GetHashCode(), 3 ^ (4 << 2));
    EXPECT_EQ(Coord(0, -1).GetHashCode(), static_cast<int32_t>(0xFFFFFFFCu));
    std::unordered_set<Coord> set{{1, 2}, {1, 2}, {2, 1}};
    EXPECT_EQ(set.size(), 2u);
}

TEST(LevelConfig, NewIdsAreNeverZeroNorTakenInTheirKind) {
    using namespace std::chrono;
    // Ids count milliseconds from this moment, so setting the clock to `epoch` plus 1000 ms offers
    // the id 1000.
    const auto epoch =
        system_clock::time_point(seconds(engine::text::ToUnixSeconds({2018, 6, 6, 0, 0, 0, 0})));
    // The counter remembers ids handed out before. Without this reset an earlier call could push
    // the first id past the clock's value.
    VAvivozozo::Utility::ResetIntIds();
    LevelConfig level(1, 1, 3, 3);
    auto lib = std::make_shared<GenerateLibConfig>();
    lib->id = 1000;
    level.gls.push_back(lib);
    auto next = std::make_shared<GenerateLibConfig>();
    next->id = 1001;
    level.gls.push_back(next);

    // The clock gives 1000, taken by a library: the next free one. A chip object may have it.
    engine::clock::SetForTest(epoch + milliseconds(1000));
    // 1000 and 1001 both belong to libraries, so the search goes on to 1002. Chip objects are
    // checked against their own kind, which leaves 1000 free for them below.
    EXPECT_EQ(level.NewId(LevelIdKind::GenerateLib), 1002);
    VAvivozozo::Utility::ResetIntIds();
    engine::clock::SetForTest(epoch + milliseconds(1000));
    EXPECT_EQ(level.NewId(LevelIdKind::ChipObject), 1000);

    // 0 would be chip object 0 "Empty" (and skill 0 "no skill"); 999,999,999 wraps to 1.
    VAvivozozo::Utility::ResetIntIds();
    engine::clock::SetForTest(epoch + milliseconds(1'000'000'000));
    EXPECT_EQ(level.NewId(LevelIdKind::ChipObject), 1);
    // With 999,999,999 and 1 both taken, a search that starts at the top has to wrap, pass over 0
    // and 1, and stop at 2.
    auto boss = std::make_shared<BossLibObjectConfig>();
    boss->id = 999'999'999;
    level.bossInfoConfig->bossLib.push_back(boss);
    auto one = std::make_shared<BossLibObjectConfig>();
    one->id = 1;
    level.bossInfoConfig->bossLib.push_back(one);
    VAvivozozo::Utility::ResetIntIds();
    engine::clock::SetForTest(epoch + milliseconds(999'999'999));
    EXPECT_EQ(level.NewId(LevelIdKind::BossLib), 2);
    // No reset comes before this call, and no boss skill has an id yet, so 1 is free here although
    // a boss holds it.
    EXPECT_EQ(level.NewId(LevelIdKind::BossSkill), 1);  // the clock's count moves on within the run
    // Puts the real clock back, since later tests in the same run would otherwise see the fixed
    // time.
    engine::clock::UseSystemClock();
    VAvivozozo::Utility::ResetIntIds();
}

}  // namespace

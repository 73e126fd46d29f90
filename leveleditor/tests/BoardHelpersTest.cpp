// The board's directions, list positions, the cover palette and the editor's folders.
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/device/Device.h"
#include "framework/log/DefaultLogHelper.h"
#include "framework/log/Log.h"
#include "leveleditor/MatchUtils.h"
#include "leveleditor/PathManager.h"

namespace {

// Checks the board's pure helper functions and the editor's folder strings without opening the
// editor scene. The MatchUtils tests feed small tables through the lookups and pin what comes back
// when nothing matches. The palette test also counts logged errors, so it sets up a log helper and
// a capture before its first lookup. The path test changes the shared device data path and must
// put it back.
TEST(MatchUtils, OppositeDirections) {
    struct Case {
        int dir;
        int opposite;
    };
    // The directions pair up as 1-2, 3-4, 5-8 and 6-7, and each pair is tried both ways. The
    // values 0, 9 and -1 lie outside the pairs and give -1.
    for (const Case& c : {Case{1, 2}, Case{2, 1}, Case{3, 4}, Case{4, 3}, Case{5, 8}, Case{8, 5}, Case{6, 7},
                          Case{7, 6}, Case{0, -1}, Case{9, -1}, Case{-1, -1}}) {
        SCOPED_TRACE(c.dir);
        EXPECT_EQ(MatchUtils::Mirrior(c.dir), c.opposite);
        // The overload on Side must agree with the one on int, except that it reports a missing
        // opposite as Side::Null instead of -1.
        EXPECT_EQ(MatchUtils::Mirrior(static_cast<Side>(c.dir)),
                  c.opposite < 0 ? Side::Null : static_cast<Side>(c.opposite));
    }
    EXPECT_EQ(MatchUtils::Mirrior(Side::TopRight), Side::BottomLeft);
    EXPECT_EQ(SideName(Side::BottomLeft), "BottomLeft");
    EXPECT_EQ(SideName(Side::Null), "Null");
    // A value with no name comes back as its number in text, so a bad direction stays readable.
    EXPECT_EQ(SideName(static_cast<Side>(-1)), "-1");
    EXPECT_EQ(SideName(static_cast<Side>(9)), "9");
}

TEST(MatchUtils, ListIndexFallsBackToTheFirstEntry) {
    std::vector<int> ids{4, 7, 7, 9};
    // 7 stands at positions 1 and 2, and the first match wins.
    EXPECT_EQ(MatchUtils::GetListIndex(7, ids), 1);
    EXPECT_EQ(MatchUtils::GetListIndex(9, ids), 3);
    // A value that is not in the list gives 0, the same result as a match at the first entry. A
    // caller that must tell the two apart has to test membership itself.
    EXPECT_EQ(MatchUtils::GetListIndex(5, ids), 0);
    EXPECT_EQ(MatchUtils::GetListIndex(4, std::vector<int>{}), 0);
    std::vector<std::string> names{"a", "b"};
    EXPECT_EQ(MatchUtils::GetListIndex(std::string("b"), names), 1);
}

TEST(MatchUtils, PaletteOfFifteenTintsThenBlack) {
    VAvivozozo::Log::SetLogHelperForTest(std::make_shared<VAvivozozo::DefaultLogHelper>());
    engine::log::Capture log;
    EXPECT_EQ(MatchUtils::GetColorByIndex(0), engine::Color(1, 0, 0, 100 / 255.0f));
    EXPECT_EQ(MatchUtils::GetColorByIndex(3), engine::Color(200 / 255.0f, 1, 0, 100 / 255.0f));
    EXPECT_EQ(MatchUtils::GetColorByIndex(14), engine::Color(1, 0, 200 / 255.0f, 100 / 255.0f));
    EXPECT_EQ(MatchUtils::GetColorByIndex(14).a, 0.39215687f);
    EXPECT_EQ(MatchUtils::GetColorByIndex(8).g, 0.78431374f);
    // Must come before the two calls below: indices 0 to 14 log nothing, while 15 and -1 each log
    // one error, which makes the count of 2.
    EXPECT_TRUE(log.Messages().empty());
    EXPECT_EQ(MatchUtils::GetColorByIndex(15), engine::Color(0, 0, 0, 1));
    EXPECT_EQ(MatchUtils::GetColorByIndex(-1), engine::Color(0, 0, 0, 1));
    EXPECT_EQ(log.Count(engine::log::Type::Error), 2u);
    EXPECT_TRUE(log.Contains("Color kind too less! Use default Black"));
    VAvivozozo::Log::SetLogHelperForTest();
}

TEST(PathManager, FoldersBelowTheApplicationData) {
    EditorPaths paths("/data/app/");
    EXPECT_EQ(paths.AP_LUA_LEVEL_CONFIG, "/data/app/Lua/Config/Match/Level/");
    EXPECT_EQ(paths.AP_LUA_LEVEL_ACITVITY_CONFIG, "/data/app/Lua/Config/Match/LevelActivity/");
    EXPECT_EQ(paths.AP_LUA_CONFIG, "/data/app/Lua/Config/Match/");
    EXPECT_EQ(paths.AP_EDITOR_LEVEL_CONFIG, "/data/app/Editor/LevelEditor/Config/Level/");
    EXPECT_EQ(paths.AP_EDITOR_LEVEL_ACTIVITY_CONFIG, "/data/app/Editor/LevelEditor/Config/LevelActivity/");
    // The relative constant has no closing slash, unlike the absolute folders above.
    EXPECT_STREQ(PathManager::RP_EIDTOR_LEVEL_ACTIVITY_CONFIG, "Editor/LevelEditor/Config/LevelActivity");

    // The process-wide set is fixed at its first use.
    std::string before = engine::Device().dataPath;
    std::string first = PathManager::AP_EDITOR_LEVEL_CONFIG();
    // Compared with the folder the set itself recorded, not with the device's current path,
    // because an earlier use in the same process may already have fixed the set.
    EXPECT_EQ(first, EditorPaths(PathManager::Paths().appDataPath).AP_EDITOR_LEVEL_CONFIG);
    // A later change of the device path must not move the folders, so the next call still returns
    // the first string.
    engine::Device().dataPath = "/elsewhere";
    EXPECT_EQ(PathManager::AP_EDITOR_LEVEL_CONFIG(), first);
    engine::Device().dataPath = before;
}

}  // namespace

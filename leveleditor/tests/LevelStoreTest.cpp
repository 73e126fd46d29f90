// The editor's store of levels over a folder tree: saving both files together, loading, getting, listing
// and deleting, and what each failure leaves behind.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/io/Files.h"
#include "leveleditor/data/LevelJsonFile.h"
#include "leveleditor/tests/EditorFolderFixture.h"
#include "leveleditor/tests/LevelTestData.h"

namespace files = engine::files;

namespace {

class LevelStore : public leveltest::EditorFolderTest {
protected:
    // Every name in a folder, temporaries (".<name>.<random>.tmp") included.
    std::vector<std::string> Names(const std::string& folder) const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(folder))
            out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    void WriteLevelFile(int type, const std::string& name, const std::string& text) const {
        files::WriteAllText(
            (type == 1 ? paths.AP_EDITOR_LEVEL_CONFIG : paths.AP_EDITOR_LEVEL_ACTIVITY_CONFIG) + name, text);
    }
};

TEST_F(LevelStore, SavedLevelsAreTheirTwoFilesAndReadBackAsSaved) {
    LevelConfig level(1, 1, 3, 3);
    store->SaveLevelConfig(level);
    EXPECT_EQ(files::ReadAllText(JsonPath(1, 1)), leveltest::kNewLevelJson);
    EXPECT_EQ(files::ReadAllText(LuaPath(1, 1)), leveltest::kNewLevelLua);

    std::shared_ptr<LevelConfig> loaded = store->LoadLevelConfig(1, 1);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(LevelEditor::LevelJsonFile::Write(*loaded), leveltest::kNewLevelJson);
    EXPECT_EQ(store->GetLevelConfig(1, 1), loaded);

    // Saving again over the longer file: the new bytes whole, nothing of the old, and the next load reads
    // the new file rather than what was read before.
    LevelConfig smaller(1, 1, 2, 2);
    smaller.chips.clear();
    store->SaveLevelConfig(smaller);
    EXPECT_EQ(files::ReadAllText(JsonPath(1, 1)), LevelEditor::LevelJsonFile::Write(smaller));
    std::shared_ptr<LevelConfig> again = store->LoadLevelConfig(1, 1);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->w, 2);
    EXPECT_TRUE(again->chips.empty());
    EXPECT_EQ(store->GetLevelConfig(1, 1), loaded);  // a level already registered stays
    EXPECT_EQ(Names(paths.AP_EDITOR_LEVEL_CONFIG), std::vector<std::string>{"level_1.json"});
    EXPECT_EQ(Names(paths.AP_LUA_LEVEL_CONFIG), std::vector<std::string>{"level_1.lua"});

    // Activity levels go to their own folders.
    LevelConfig activity(2, 4, 3, 3);
    store->SaveLevelConfig(activity);
    EXPECT_TRUE(files::FileExists(JsonPath(2, 4)));
    EXPECT_TRUE(files::FileExists(LuaPath(2, 4)));
    EXPECT_EQ(store->LoadLevelConfig(2, 4)->t, 2);
}

TEST_F(LevelStore, ALevelOfTypeZeroIsSavedAsTypeOne) {
    LevelConfig level(0, 3, 3, 3);
    store->SaveLevelConfig(level);
    EXPECT_EQ(level.t, 1);
    EXPECT_NE(files::ReadAllText(JsonPath(1, 3)).find("\"t\": 1,"), std::string::npos);
    EXPECT_EQ(files::ReadAllText(LuaPath(1, 3)).rfind("return {t=1,", 0), 0u);
}

TEST_F(LevelStore, AFailedSaveLeavesBothOldFiles) {
    LevelConfig old(1, 1, 3, 3);
    store->SaveLevelConfig(old);
    auto unchanged = [&] {
        EXPECT_EQ(files::ReadAllText(JsonPath(1, 1)), leveltest::kNewLevelJson);
        EXPECT_EQ(files::ReadAllText(LuaPath(1, 1)), leveltest::kNewLevelLua);
        EXPECT_EQ(Names(paths.AP_EDITOR_LEVEL_CONFIG), std::vector<std::string>{"level_1.json"});
        EXPECT_EQ(Names(paths.AP_LUA_LEVEL_CONFIG), std::vector<std::string>{"level_1.lua"});
    };
    LevelConfig changed(1, 1, 4, 4);

    // The twin's rename fails after the level file was replaced: the level file is put back.
    files::FailRenameForTest(2);
    EXPECT_THROW(store->SaveLevelConfig(changed), engine::IoError);
    files::FailRenameForTest(0);
    unchanged();

    // A value no file can hold: nothing is written at all.
    changed.chargeCoe = std::numeric_limits<float>::quiet_NaN();
    EXPECT_THROW(store->SaveLevelConfig(changed), engine::ArgumentError);
    unchanged();

    // A level type without folders.
    LevelConfig stray(5, 1, 3, 3);
    try {
        store->SaveLevelConfig(stray);
        ADD_FAILURE() << "saved";
    } catch (const engine::ArgumentError& e) {
        EXPECT_STREQ(e.what(), "level 1: unknown level type 5");
    }
    unchanged();

    // A missing twin folder: the error names the path and the reason, the level file stays old, and the
    // type that was 0 stays 1.
    files::DeleteFolder(paths.AP_LUA_LEVEL_CONFIG);
    LevelConfig zero(0, 1, 4, 4);
    try {
        store->SaveLevelConfig(zero);
        ADD_FAILURE() << "saved";
    } catch (const engine::IoError& e) {
        EXPECT_NE(std::string(e.what()).find(LuaPath(1, 1)), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("No such file or directory"), std::string::npos) << e.what();
    }
    EXPECT_EQ(zero.t, 1);
    EXPECT_EQ(files::ReadAllText(JsonPath(1, 1)), leveltest::kNewLevelJson);
    EXPECT_EQ(Names(paths.AP_EDITOR_LEVEL_CONFIG), std::vector<std::string>{"level_1.json"});
}

TEST_F(LevelStore, LoadingRegistersUnderTheIdInTheFile) {
    engine::log::Capture log;
    LevelConfig seven(1, 7, 3, 3);
    WriteLevelFile(1, "level_5.json", LevelEditor::LevelJsonFile::Write(seven));
    std::shared_ptr<LevelConfig> got = store->LoadLevelConfig(1, 5);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->id, 7);
    const LevelEditor::LevelTypeConfig& normal = *store->levelTypeDic.Find(1);
    ASSERT_TRUE(normal.levelConfigs.Find(7));
    EXPECT_EQ(*normal.levelConfigs.Find(7), got);
    EXPECT_FALSE(normal.levelConfigs.Find(5));
    EXPECT_TRUE(log.Contains("level_5.json holds id 7"));

    // Known but not loaded: the load registers it under 7, so the entry for 5 stays none.
    store->levelTypeDic.Find(1)->levelConfigs.Set(5, nullptr);
    EXPECT_FALSE(store->GetLevelConfig(1, 5));
    // Unknown: what the load gives.
    store->levelTypeDic.Find(1)->levelConfigs.Clear();
    EXPECT_EQ(store->GetLevelConfig(1, 5)->id, 7);

    // The debug level is kept apart.
    WriteLevelFile(1, "level_0.json", LevelEditor::LevelJsonFile::Write(LevelConfig(1, 0, 3, 3)));
    std::shared_ptr<LevelConfig> debug = store->LoadLevelConfig(1, 0);
    EXPECT_EQ(store->debugLevelConfig, debug);
    EXPECT_FALSE(store->levelTypeDic.Find(1)->levelConfigs.Find(0));
}

TEST_F(LevelStore, WhatALoadGivesForMissingOrDamagedFiles) {
    EXPECT_FALSE(store->LoadLevelConfig(1, 8));
    EXPECT_FALSE(store->GetLevelConfig(2, 8));
    WriteLevelFile(1, "level_8.json", "[1, 2]");
    EXPECT_FALSE(store->LoadLevelConfig(1, 8));
    WriteLevelFile(1, "level_8.json", "{\"id\": 8,");
    EXPECT_THROW(store->LoadLevelConfig(1, 8), engine::FormatError);
    WriteLevelFile(1, "level_8.json", "{\"id\": 8, \"w\": 1000}");
    EXPECT_THROW(store->LoadLevelConfig(1, 8), LevelEditor::LevelFileError);
    EXPECT_EQ(store->levelTypeDic.Find(1)->levelConfigs.size(), 0u);
    // Another file beside it with the name of the asset but another extension is not the level file.
    files::DeleteFile(JsonPath(1, 8));
    WriteLevelFile(1, "level_8.txt", LevelEditor::LevelJsonFile::Write(LevelConfig(1, 8, 3, 3)));
    EXPECT_FALSE(store->LoadLevelConfig(1, 8));
    EXPECT_THROW(store->LoadLevelConfig(3, 1), engine::ArgumentError);
}

TEST_F(LevelStore, ListingTakesOnlyLevelFileNamesInOrder) {
    engine::log::Capture log;
    for (const char* name :
         {"level_10.json", "level_3.json", "level_0.json", "notes.txt", "level_x.json", "level_12.bak.json",
          "foo_5.json", "level_-3.json", "level_012.json", "level_2147483648.json", "level_2147483647.json",
          "level_4.JSON", "level_6.json.bak"})
        WriteLevelFile(1, name, "{}");
    files::CreateFolder(paths.AP_EDITOR_LEVEL_CONFIG + "level_5.json");
    LevelEditor::LevelTypeConfig& normal = *store->levelTypeDic.Find(1);
    normal.levelConfigs.Set(99, std::make_shared<LevelConfig>());
    store->LoadAllLevelId(1);
    std::vector<int32_t> ids;
    for (const auto& [id, level] : normal.levelConfigs) {
        ids.push_back(id);
        EXPECT_FALSE(level);
    }
    EXPECT_EQ(ids, (std::vector<int32_t>{3, 10, 2147483647}));
    std::vector<std::string> warnings = log.Messages(engine::log::Type::Warning);
    std::sort(warnings.begin(), warnings.end());
    EXPECT_EQ(warnings,
              (std::vector<std::string>{
                  "level list: ignored foo_5.json", "level list: ignored level_-3.json",
                  "level list: ignored level_012.json", "level list: ignored level_12.bak.json",
                  "level list: ignored level_2147483648.json", "level list: ignored level_x.json"}));

    files::DeleteFolder(paths.AP_EDITOR_LEVEL_ACTIVITY_CONFIG);
    EXPECT_THROW(store->LoadAllLevelId(2), engine::IoError);
    EXPECT_THROW(store->LoadAllLevelId(0), engine::ArgumentError);
}

TEST_F(LevelStore, DeletingRemovesTheLevelFileAndKeepsTheTwin) {
    LevelConfig level(1, 2, 3, 3);
    store->SaveLevelConfig(level);
    LevelConfig other(1, 3, 3, 3);
    store->SaveLevelConfig(other);
    EXPECT_TRUE(store->DeleteLevelFile(1, 2));
    EXPECT_FALSE(files::FileExists(JsonPath(1, 2)));
    EXPECT_TRUE(files::FileExists(LuaPath(1, 2)));
    EXPECT_TRUE(files::FileExists(JsonPath(1, 3)));
    EXPECT_FALSE(store->DeleteLevelFile(1, 2));
    // A deleted level does not come back.
    EXPECT_FALSE(store->GetLevelConfig(1, 2));
}

}  // namespace

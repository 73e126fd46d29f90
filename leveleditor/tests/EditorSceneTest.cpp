// The editor scene's controller worked as a designer would: the level list and navigation (also across gaps
// in the ids and into a level type without levels), selection by click, Ctrl-click and drag, the editor's
// keys, save and delete behind the busy overlay, loads that fail, and running a level.
#include <gtest/gtest.h>

#include "engine/io/Files.h"
#include "leveleditor/tests/EditorSceneFixture.h"

namespace leveltest {
namespace {

using engine::input::Key;

// Adds nothing to EditorScene; it only gives these tests their suite name.
class EditorController : public EditorScene {};

TEST_F(EditorController, OpensOnTheFirstLevelAndNavigatesByButtonsAndTypedNumbers) {
    // Widths are 4, 5 and 6 for ids 1, 2 and 3, so checking w proves that the level's content was
    // loaded and not just its number changed.
    for (int id : {1, 2, 3})
        WriteLevel(1, id, 3 + id, 3);
    Open();
    EXPECT_EQ(Level().id, 1);
    EXPECT_EQ(Text("Editor/Top/TotalLevelCount"), "Total: 3");
    EXPECT_EQ(Text("Editor/Top/LevelIndexInput"), "1");

    struct Case {
        const char* action;
        int shown;
    };
    // The cases build on each other, each starting from the level the one before left. NextLevel
    // on 3 stays on 3, and PrevLevel on 1 stays on 1.
    const Case cases[] = {{"LastLevel", 3},  {"PrevLevel", 2}, {"NextLevel", 3}, {"NextLevel", 3},
                          {"FirstLevel", 1}, {"PrevLevel", 1}, {"NextLevel", 2}};
    for (const Case& c : cases) {
        Click(std::string("Editor/Top/") + c.action);
        EXPECT_EQ(Level().id, c.shown) << c.action;
        EXPECT_EQ(Level().w, 3 + c.shown) << c.action;
    }
    struct Typed {
        const char* text;
        int shown;
    };
    // Text that is not a whole number, such as "abc", "1.5", "3x" or nothing, leads to level 1,
    // and so does 99999999999, which does not fit a 32-bit int. Numbers out of range go to the
    // nearest end: 999 to 3 and -4 to 1. Spaces around the number and a leading plus are accepted.
    const Typed typed[] = {{"3", 3},  {"abc", 1}, {"999", 3}, {" 2 ", 2},         {"1.5", 1},
                           {"-4", 1}, {"", 1},    {"+2", 2},  {"99999999999", 1}, {"3x", 1}};
    for (const Typed& t : typed) {
        const int before = Level().id;
        TypeLevel(t.text);
        EXPECT_EQ(Level().id, t.shown) << '"' << t.text << '"';
        // The number of the level already shown changes nothing, the typed text included.
        if (t.shown != before) {
            EXPECT_EQ(Text("Editor/Top/LevelIndexInput"), std::to_string(t.shown)) << '"' << t.text << '"';
        }
    }
}

TEST_F(EditorController, TheNumberShownDoesNothingButANewLevelRebuildsTheBoard) {
    WriteLevel(1, 1, 3, 3);
    Open();
    TerrainItem* before = View(0, 0);
    TypeLevel("1");
    // The same view object means the board was left alone; a rebuild would have made new views.
    EXPECT_EQ(View(0, 0), before);
    Click("Editor/Top/NewLevel");
    EXPECT_EQ(Level().id, 2);
    EXPECT_EQ(Level().w, 3);
    EXPECT_EQ(Level().h, 3);
    // The count includes the new level although it exists only in memory.
    EXPECT_EQ(Text("Editor/Top/TotalLevelCount"), "Total: 2");
    EXPECT_FALSE(engine::files::FileExists(JsonPath(1, 2))) << "nothing is written before a save";
}

TEST_F(EditorController, IdsWithGapsAreAllReachedAndANewLevelNeverTakesAnExistingId) {
    // Three levels, but the largest id is 4, so count and last id differ.
    for (int id : {1, 2, 4})
        WriteLevel(1, id, 4, 4);
    Open();
    EXPECT_EQ(Text("Editor/Top/TotalLevelCount"), "Total: 3");
    TypeLevel("3");
    // Id 3 does not exist, so the next larger one is shown.
    EXPECT_EQ(Level().id, 4);
    Click("Editor/Top/PrevLevel");
    EXPECT_EQ(Level().id, 2);
    Click("Editor/Top/NextLevel");
    EXPECT_EQ(Level().id, 4);
    Click("Editor/Top/NewLevel");
    // The new id follows the largest id, 4 + 1 = 5; the count plus one would give 4, which is
    // taken.
    EXPECT_EQ(Level().id, 5);
    Click("Editor/Top/SaveLevel");
    // Saving finishes only after some time has passed, so the files are read after this wait.
    Advance(0.2);
    // A new level is 3 wide and the file of level 4 was written 4 wide, so the width tells whether
    // it was overwritten.
    EXPECT_EQ(LevelEditor::LevelJsonFile::Read(engine::files::ReadAllText(JsonPath(1, 4)), 4)->w, 4)
        << "level 4 is not replaced by the new one";
}

TEST_F(EditorController, ATypeWithoutLevelsGetsANewOne) {
    WriteLevel(1, 1, 5, 5);
    Open();
    // The dropdown takes a zero-based index, so 1 selects type 2.
    Manager().drop_levelType->Value(1);
    Frames(1);
    EXPECT_EQ(Manager().levelType(), 2);
    EXPECT_EQ(Level().t, 2);
    EXPECT_EQ(Level().id, 1);
    // A new level is 3 wide while level 1 of type 1 is 5 wide, which tells the two apart although
    // both have id 1.
    EXPECT_EQ(Level().w, 3);
    Manager().drop_levelType->Value(0);
    Frames(1);
    EXPECT_EQ(Level().t, 1);
    EXPECT_EQ(Level().w, 5) << "back on type 1 the board is rebuilt from its level 1";
}

TEST_F(EditorController, AnEmptyFolderStartsWithANewLevelOne) {
    Open();
    EXPECT_EQ(Level().id, 1);
    EXPECT_EQ(Level().w, 3);
    EXPECT_EQ(Text("Editor/Top/TotalLevelCount"), "Total: 1");
    // The far corner of a 3 x 3 board, so the views were built for the whole size.
    EXPECT_NE(View(2, 2), nullptr);
}

TEST_F(EditorController, ALevelThatDoesNotLoadKeepsTheOneShownAndSaysWhy) {
    WriteLevel(1, 1, 4, 4);
    // The file is still listed under id 2; it fails only when its text is parsed.
    engine::files::WriteAllText(JsonPath(1, 2), "{ not json");
    Open();
    TypeLevel("2");
    EXPECT_EQ(Level().id, 1);
    // The typed 2 is put back to the level still shown.
    EXPECT_EQ(Text("Editor/Top/LevelIndexInput"), "1");
    EXPECT_TRUE(TipsShown());
    EXPECT_TRUE(Text("Editor/Tips/tipsText").starts_with("Load failed: level_2: "))
        << Text("Editor/Tips/tipsText");
    // An open message counts as busy, so the editor takes board input again only after it is
    // closed.
    EXPECT_TRUE(Manager().isBusy());
    Click("Editor/Tips/closeBtn");
    EXPECT_FALSE(TipsShown());
    EXPECT_FALSE(Manager().isBusy());
}

TEST_F(EditorController, ClickCtrlClickAndDragSelectCellsInOrder) {
    WriteLevel(1, 1, 4, 4);
    Open();
    ClickCell(1, 1);
    EXPECT_EQ(Selection(), (std::vector<std::string>{"(1,1)"}));
    EXPECT_TRUE(View(1, 1)->selectedIcon->ActiveSelf());
    // The third argument holds Ctrl: the cell is added at the end of the selection, or taken out
    // if it is already there.
    ClickCell(2, 3, true);
    EXPECT_EQ(Selection(), (std::vector<std::string>{"(1,1)", "(2,3)"}));
    ClickCell(1, 1, true);
    EXPECT_EQ(Selection(), (std::vector<std::string>{"(2,3)"}));
    EXPECT_FALSE(View(1, 1)->selectedIcon->ActiveSelf());
    ClickCell(0, 0, true);
    // A plain click replaces the whole selection, here (2,3) and (0,0), with the one cell.
    ClickCell(3, 3);
    EXPECT_EQ(Selection(), (std::vector<std::string>{"(3,3)"}));
    EXPECT_FALSE(View(2, 3)->selectedIcon->ActiveSelf());

    // A drag starts a new selection, dropping (3,3), and toggles each cell it enters. (1,0) is
    // entered twice, so it is selected and then deselected, leaving (0,0) and (2,0).
    Drag({{0, 0}, {1, 0}, {2, 0}, {1, 0}});
    EXPECT_EQ(Selection(), (std::vector<std::string>{"(0,0)", "(2,0)"}));
    EXPECT_FALSE(View(1, 0)->selectedIcon->ActiveSelf());

    engine::input::MoveMouse({10 * kCell, 2 * kCell});  // off the board: nothing is hit
    engine::input::PressMouse(0);
    Frames(1);
    engine::input::ReleaseMouse(0);
    Frames(1);
    // A press that hits no cell keeps the selection instead of clearing it.
    EXPECT_EQ(Selection(), (std::vector<std::string>{"(0,0)", "(2,0)"}));
}

TEST_F(EditorController, F2FlipsEverySelectedCellAndF1ShowsTheDebugLevel) {
    LevelConfig level(1, 1, 3, 3);
    // Only (0,0) has a ground record, so it starts active and the other two cells start inactive.
    auto active = std::make_shared<GroundTerrainConfig>();
    active->type = "ground";
    active->c = {0, 0};
    level.gts.push_back(active);
    WriteLevel(level);
    Open();
    ClickCell(0, 0);
    ClickCell(1, 0, true);
    ClickCell(2, 0, true);
    // Key before the brackets is the driver's method; before :: only a type or namespace can be
    // meant, so there it is the enum.
    Key(Key::F2);
    EXPECT_FALSE(View(0, 0)->isActive());
    EXPECT_TRUE(View(1, 0)->isActive());
    EXPECT_TRUE(View(2, 0)->isActive());
    // Each cell flips on its own state: (0,0) loses its record, while (1,0) and (2,0) gain theirs
    // in selection order.
    ASSERT_EQ(Level().gts.size(), 2u);
    EXPECT_EQ(Level().gts[0]->c, (Coord{1, 0}));
    EXPECT_EQ(Level().gts[1]->c, (Coord{2, 0}));

    // The debug level has id 0. No such file exists here, so the key only logs and level 1 stays.
    Key(Key::F1);
    EXPECT_TRUE(log.Contains("Debug Level Not Found."));
    EXPECT_EQ(Level().id, 1);
}

TEST_F(EditorController, F1ShowsTheDebugLevelWhenItExists) {
    WriteLevel(1, 1, 3, 3);
    WriteLevel(1, 0, 6, 2);
    Open();
    Key(Key::F1);
    EXPECT_EQ(Level().id, 0);
    EXPECT_EQ(Level().w, 6);
    // Id 0 is shown as a word, not as a number.
    EXPECT_EQ(Text("Editor/Top/LevelIndexInput"), "DEBUG");
    EXPECT_NE(View(5, 1), nullptr);
}

TEST_F(EditorController, BoardInputIsIgnoredWhileBusyOrBlockedAndCtrlIsNotLostMeanwhile) {
    WriteLevel(1, 1, 3, 3);
    Open();
    Manager().isBlockInput = true;
    ClickCell(1, 1);
    EXPECT_TRUE(Selection().empty());
    // Ctrl is followed even while board input is blocked; otherwise a release in that time would
    // leave multi-choice stuck on.
    HoldCtrl();
    EXPECT_TRUE(Manager().IsMultiChoice());
    ReleaseCtrl();
    EXPECT_FALSE(Manager().IsMultiChoice()) << "a release while blocked still ends multi-choice";
    Manager().isBlockInput = false;

    Click("Editor/Top/SaveLevel");
    // No time has been advanced since the save click, so this click falls into the busy period.
    ClickCell(1, 1);
    EXPECT_TRUE(Selection().empty()) << "busy while saving";
    Advance(0.2);
    ClickCell(1, 1);
    EXPECT_EQ(Selection(), (std::vector<std::string>{"(1,1)"}));
}

TEST_F(EditorController, SaveShowsTheBusyOverlayWritesTheLevelAndHidesIt) {
    WriteLevel(1, 1, 3, 3);
    Open();
    ClickCell(1, 2);
    // Activates (1,2), which gives the otherwise empty level one ground record to find in the
    // saved file.
    Key(Key::F2);
    Click("Editor/Top/SaveLevel");
    EXPECT_TRUE(TipsShown());
    EXPECT_EQ(Text("Editor/Tips/tipsText"), "Processing");
    // The overlay cannot be closed by hand while the save is running.
    EXPECT_FALSE(engine::scene::Find("Editor/Tips/closeBtn", true)->ActiveSelf());
    EXPECT_TRUE(Manager().isBusy());
    Advance(0.2);
    EXPECT_FALSE(TipsShown());
    EXPECT_FALSE(Manager().isBusy());
    auto saved = LevelEditor::LevelJsonFile::Read(engine::files::ReadAllText(JsonPath(1, 1)), 1);
    ASSERT_EQ(saved->gts.size(), 1u);
    EXPECT_EQ(saved->gts[0]->c, (Coord{1, 2}));
    // One save writes both the JSON file and its Lua twin.
    EXPECT_TRUE(engine::files::FileExists(LuaPath(1, 1)));
}

TEST_F(EditorController, AFailedSaveEndsInAClosableMessageNotInABusyEditor) {
    WriteLevel(1, 1, 3, 3);
    Open();
    // A plain file takes the place of the Lua folder, so the Lua twin cannot be written. The path
    // ends in a separator, which substr cuts off to get the file's name.
    engine::files::DeleteFolder(paths.AP_LUA_LEVEL_CONFIG);
    engine::files::WriteAllText(paths.AP_LUA_LEVEL_CONFIG.substr(0, paths.AP_LUA_LEVEL_CONFIG.size() - 1),
                                "x");
    Click("Editor/Top/SaveLevel");
    Advance(0.2);
    EXPECT_TRUE(TipsShown());
    EXPECT_TRUE(Text("Editor/Tips/tipsText").starts_with("Save failed: ")) << Text("Editor/Tips/tipsText");
    // Unlike the processing overlay, the failure message can be closed, and closing it ends the
    // busy state.
    EXPECT_TRUE(engine::scene::Find("Editor/Tips/closeBtn", true)->ActiveSelf());
    Click("Editor/Tips/closeBtn");
    EXPECT_FALSE(Manager().isBusy());
    EXPECT_EQ(Level().id, 1) << "the level stays in memory";
}

TEST_F(EditorController, DeleteRemovesTheFileAndShowsTheNextLevel) {
    for (int id : {1, 2, 3})
        WriteLevel(1, id, 3 + id, 3);
    // WriteLevel makes only the JSON files, so the Lua twins are written by hand.
    for (int id : {1, 2, 3})
        engine::files::WriteAllText(LuaPath(1, id), "return {}");
    Open();
    TypeLevel("2");
    Click("Editor/Top/DeleteLevel");
    EXPECT_TRUE(TipsShown());
    EXPECT_EQ(Text("Editor/Tips/tipsText"), "Processing");
    Advance(0.2);
    EXPECT_FALSE(TipsShown());
    EXPECT_FALSE(engine::files::FileExists(JsonPath(1, 2)));
    EXPECT_TRUE(engine::files::FileExists(LuaPath(1, 2))) << "the twin stays";
    // After a deletion the next larger id is shown: 2 goes and 3 follows.
    EXPECT_EQ(Level().id, 3) << "the deleted level is not left shown";
    EXPECT_EQ(Text("Editor/Top/TotalLevelCount"), "Total: 2");

    Click("Editor/Top/DeleteLevel");
    Advance(0.2);
    EXPECT_EQ(Level().id, 1) << "the last one deleted: the largest below";
    Click("Editor/Top/DeleteLevel");
    Advance(0.2);
    EXPECT_EQ(Level().id, 1);
    // The deleted level 1 was 4 wide, so a width of 3 shows that this is a new level under the
    // same id, which is not yet on disk.
    EXPECT_EQ(Level().w, 3);
    EXPECT_EQ(Level().h, 3) << "the only level deleted: a new 3 x 3 level 1";
    EXPECT_FALSE(engine::files::FileExists(JsonPath(1, 1)));
}

TEST_F(EditorController, RunLevelSetsTheTwoSettingsAndChangesTheScene) {
    WriteLevel(1, 1, 3, 3);
    WriteLevel(1, 2, 3, 3);
    Open();
    TypeLevel("2");
    Click("Editor/Top/RunLevel");
    // Comparing the whole list also fixes the order: both settings have to be in place before the
    // scene change.
    EXPECT_EQ(lua->calls, (std::vector<std::string>{"set level_id=2", "set level_type=1",
                                                    "call SceneMgr.ChangeScene(Match)"}));
    EXPECT_FALSE(log.Contains("RunLevel"));
    // Only the result of CallGlobal changes between the two clicks, so the log line comes from
    // that false.
    lua->hasState = false;
    Click("Editor/Top/RunLevel");
    EXPECT_TRUE(log.Contains("RunLevel: no Lua state"));
}

TEST_F(EditorController, ReopenedItShowsTheCurrentLevelAgainFromItsFile) {
    WriteLevel(1, 1, 3, 3);
    WriteLevel(2, 1, 4, 4);
    WriteLevel(2, 2, 7, 2);
    // Type and id match level_2 of type 2, but the size is 3 x 3 against 7 x 2 in the file, so the
    // width shows which one was used. It is set before Open because the editor picks its starting
    // level from it.
    store->currentLevel = std::make_shared<LevelConfig>(2, 2, 3, 3);  // edited before playing, not saved
    Open();
    EXPECT_EQ(Manager().levelType(), 2);
    EXPECT_EQ(Manager().drop_levelType->Value(), 1);
    EXPECT_EQ(Level().t, 2);
    EXPECT_EQ(Level().id, 2);
    EXPECT_EQ(Level().w, 7) << "loaded again: unsaved edits are gone";
}

// Uses the real LuaHostCalls instead of the recorder and needs no scene; false is the result that
// RunLevel reports as a missing Lua state.
TEST(LuaHostCalls, WithoutALuaHostNothingIsCalled) {
    LevelEditor::LuaHostCalls calls;
    EXPECT_FALSE(calls.CallGlobal("SceneMgr.ChangeScene", {"Match"}));
}

TEST_F(EditorController, ACatalogueErrorIsShownOnTheFirstFrameAndTheEditorGoesOn) {
    // SetUp wrote this catalogue, so it has to be removed before Open, when its absence is
    // noticed.
    engine::files::DeleteFile(CatalogueFolder() + "/chip_info_config.xml");
    WriteLevel(1, 1, 4, 4);
    Open();
    EXPECT_TRUE(TipsShown());
    EXPECT_TRUE(Text("Editor/Tips/tipsText").starts_with("Catalogue error: "))
        << Text("Editor/Tips/tipsText");
    // The level is loaded and shown behind the message.
    EXPECT_EQ(Level().w, 4);
}

}  // namespace
}  // namespace leveltest

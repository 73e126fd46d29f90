// The boss placement control: what the select button says and whether it is free for the selection, the
// rectangle test (which sorts the controller's selection itself) and the entries offered for it, placing an
// entry with its coords from the bottom-left corner to the top-right one, and clearing every placement the
// selection touches. The terrain settings refresh the control for each selection; these tests call that
// refresh themselves after selecting.
#include <gtest/gtest.h>

#include "leveleditor/tests/BossPanelsFixture.h"

namespace leveltest {
namespace {

// Clicks board cells into a selection, refreshes the placement control, then works its select and
// clear buttons and checks the controller's selection, the picker, the placement list, the button
// and the overlay. Each test fills `level` and then calls OpenLevel, which writes and loads it, so
// later checks read the loaded level through Bosses() and not `level`. The button's text is
// current after SelectCells, after a choice in the picker and after clearing. A picker or tips
// window opened by a table case has to be closed before the next case clicks the board.
class BossPlacement : public BossPanels {
protected:
    static constexpr const char* kSelect = "Editor/BossSetting/bttnRoot/bttnSelectBoss";
    static constexpr const char* kClear = "Editor/BossSetting/bttnRoot/bttnClearBoss";
    LevelEditor::BossSetting& Control() { return *engine::scene::FindFirst<LevelEditor::BossSetting>(); }
    // Selects the cells in this order (a click, then Ctrl-clicks; nothing: a cell clicked, then Ctrl-clicked
    // off) and refreshes the control.
    void SelectCells(const std::vector<std::pair<int, int>>& cells) {
        // Skipping the clicks would leave the previous case's selection in place, so the empty
        // selection is made by toggling a single cell off again.
        if (cells.empty()) {
            ClickCell(5, 5);
            ClickCell(5, 5, true);
        }
        // The first click is plain and replaces the old selection; the later ones (i > 0) hold
        // Ctrl and add to it.
        for (size_t i = 0; i < cells.size(); ++i)
            ClickCell(cells[i].first, cells[i].second, i > 0);
        Control().Refresh();
        Frames(1);
    }
    void CloseTips() { Click("Editor/Tips/closeBtn"); }
};

TEST_F(BossPlacement, OnlyAFullRectangleIsOfferedTheEntriesOfItsSize) {
    // The size comes from bossTypeId, not from the name or type text: 300 is called "Big imp" but
    // is 2 x 2 through type 7, and 400 fits one cell through type 4.
    level.bossInfoConfig->bossLib = {Entry(100, "Dragon", 7), Entry(200, "Imp", 3), Entry(300, "Big imp", 7),
                                     Entry(400, "Slime", 4), Entry(500, "Ghost", 99)};
    OpenLevel();
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> cells;
        // Empty without `invalid` means that the picker does open, with no entry in it, as for the
        // 2 x 1 selection.
        std::vector<std::string> offered;  // empty with invalid: "Invalid Choice!"
        bool invalid;
        std::vector<std::string> sorted;
    };
    const Case cases[] = {
        {"nothing selected", {}, {}, true, {}},
        {"one cell is a 1 x 1 rectangle", {{4, 2}}, {"200", "400"}, false, {"(4,2)"}},
        {"a 2 x 2 block in any order",
         {{4, 4}, {3, 3}, {4, 3}, {3, 4}},
         {"100", "300"},
         false,
         {"(3,3)", "(4,3)", "(3,4)", "(4,4)"}},
        {"an L of three", {{1, 1}, {2, 1}, {1, 2}}, {}, true, {"(1,1)", "(2,1)", "(1,2)"}},
        {"a 3 x 2 block with a hole",
         {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {2, 1}},
         {},
         true,
         {"(0,0)", "(1,0)", "(2,0)", "(0,1)", "(2,1)"}},
        {"a 2 x 1 rectangle no entry fits", {{1, 5}, {0, 5}}, {}, false, {"(0,5)", "(1,5)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SelectCells(c.cells);
        // Entry 500 is reported on each opening, so without this the message of an earlier case
        // would satisfy the check.
        log.Clear();
        Click(kSelect);
        // Checked before the branch because a rejected selection is sorted too: the block with a
        // hole has five of the six cells of its 3 x 2 bounds and still comes back in row order.
        EXPECT_EQ(Selection(), c.sorted) << "the controller's selection is sorted by row, then column";
        if (c.invalid) {
            EXPECT_TRUE(TipsShown());
            EXPECT_EQ(Text("Editor/Tips/tipsText"), "Invalid Choice!");
            EXPECT_FALSE(Picker().IsShown());
            CloseTips();
            continue;
        }
        ASSERT_TRUE(Picker().IsShown());
        EXPECT_EQ(Picker().Keys(), c.offered);
        EXPECT_TRUE(log.Contains("boss library entry 500 names no boss type 99")) << "not offered, named";
        Click("Editor/TypeSelect/closeButton");
    }
    EXPECT_TRUE(Bosses().bossList.empty());
}

TEST_F(BossPlacement, PlacingStoresTheSortedCellsAndLocksTheButtonWithTheEntrysName) {
    level.bossInfoConfig->bossLib = {Entry(100, "Dragon", 7), Entry(300, "Big imp", 7)};
    OpenLevel();
    SelectCells({{4, 4}, {3, 3}, {4, 3}, {3, 4}});
    EXPECT_EQ(Text(kSelect), "设置Boss");
    EXPECT_TRUE(ui.Interactable(kSelect));
    Click(kSelect);
    ASSERT_TRUE(Picker().IsShown());
    EXPECT_EQ(Text("Editor/TypeSelect/container/Type_1"), "Big imp") << "told apart by their names";
    // "300" is second in the keys, so this clicks Type_1. A failed assertion inside Pick leaves
    // only Pick, hence the size check before the list is indexed.
    Pick("300");
    ASSERT_EQ(Bosses().bossList.size(), 1u);
    EXPECT_EQ(Bosses().bossList[0]->libId, 300);
    EXPECT_EQ(Bosses().bossList[0]->coords, (std::vector<Coord>{{3, 3}, {4, 3}, {3, 4}, {4, 4}}));
    EXPECT_EQ(Text(kSelect), "Big imp");
    EXPECT_FALSE(ui.Interactable(kSelect));
    EXPECT_EQ(Manager().BossItems().size(), 1u) << "the overlay redrawn";
}

TEST_F(BossPlacement, TheLabelTellsWhichPlacementsTheSelectionTouches) {
    level.bossInfoConfig->bossLib = {Entry(100, "Dragon", 7), Entry(200, "Imp", 3)};
    // The label depends on how many placements are touched, not on how many cells: (0,0) and (1,0)
    // both belong to entry 100 and count once.
    level.bossInfoConfig->bossList = {Placement(100, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}),
                                      Placement(200, {{3, 3}}), Placement(999, {{5, 5}})};
    OpenLevel();
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> cells;
        const char* label;
        bool free;
    };
    const Case cases[] = {
        {"nothing selected", {}, "设置Boss", true},
        {"a free cell", {{4, 0}}, "设置Boss", true},
        {"one cell of a placement", {{1, 1}}, "Dragon", false},
        {"two cells of one placement", {{0, 0}, {1, 0}, {2, 0}}, "Dragon", false},
        {"two placements", {{1, 1}, {3, 3}}, "--", false},
        {"a placement naming no entry", {{5, 5}}, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The message checked after the loop must therefore come from the last case, so the
        // placement naming no entry has to stay last.
        log.Clear();
        SelectCells(c.cells);
        EXPECT_TRUE(ui.Visible("Editor/BossSetting/bttnRoot"));
        EXPECT_EQ(Text(kSelect), c.label);
        EXPECT_EQ(ui.Interactable(kSelect), c.free);
    }
    EXPECT_TRUE(log.Contains("No find Id in bosslib:999"));

    // Without bosses the buttons are hidden.
    Level().bossInfoConfig->hasBoss = false;
    Control().Refresh();
    Frames(1);
    EXPECT_FALSE(ui.Visible("Editor/BossSetting/bttnRoot"));
}

TEST_F(BossPlacement, ClearingRemovesEveryPlacementTheSelectionTouchesWhole) {
    level.bossInfoConfig->bossLib = {Entry(100, "Dragon", 7), Entry(200, "Imp", 3)};
    level.bossInfoConfig->bossList = {Placement(100, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}),
                                      Placement(200, {{3, 3}}), Placement(200, {{4, 4}})};
    OpenLevel();
    SelectCells({{1, 1}, {4, 4}});
    EXPECT_EQ(Text(kSelect), "--");
    Click(kClear);
    ASSERT_EQ(Bosses().bossList.size(), 1u);
    // The survivor shares library id 200 with a removed placement, so removal goes by touched
    // cells and not by entry.
    EXPECT_EQ(Bosses().bossList[0]->coords, (std::vector<Coord>{{3, 3}}));
    EXPECT_EQ(Text(kSelect), "设置Boss");
    EXPECT_TRUE(ui.Interactable(kSelect));
    EXPECT_EQ(Manager().BossItems().size(), 1u);

    // Nothing touched: the label is reset and nothing else changes.
    SelectCells({{5, 0}});
    Click(kClear);
    EXPECT_EQ(Bosses().bossList.size(), 1u);
    EXPECT_EQ(Text(kSelect), "设置Boss");
}

}  // namespace
}  // namespace leveltest

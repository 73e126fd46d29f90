// The terrain settings' railway and separator sub-panels, worked through their controls as a designer would:
// what each control does to the selected records, what the board then shows, and what the railway panel
// shows for a selection.
#include <gtest/gtest.h>

#include "leveleditor/board/RailwaySetting.h"
#include "leveleditor/board/SeparatorSetting.h"
#include "leveleditor/panels/TypeSelectManager.h"
#include "leveleditor/tests/EditorSceneFixture.h"

namespace leveltest {
namespace {

using LevelEditor::SeparatorSetting;

// Both prefixes end in a slash, so a control's name can be appended directly. As C strings they
// have to become a std::string before a literal can be added to them.
constexpr const char* kRailway = "Editor/Panels/TerrainSetting/RailwaySetting/";
constexpr const char* kSeparator = "Editor/Panels/TerrainSetting/SeparatorSetting/";

// Fixture for both sub-panels. It swaps the separator picker for a hook that keeps the offered
// choices and the callback, so a test decides when, and with which key, a choice comes back.
class SubPanels : public EditorScene {
protected:
    void SetUp() override {
        EditorScene::SetUp();
        // Installed after the base SetUp. The hook opens no window: it rewrites offered with
        // "key=text" entries in the order given and parks the callback in chosen, so no separator
        // is added until the test calls it.
        SeparatorSetting::UsePicker([this](const OrderedMap<std::string, std::string>& choices,
                                           std::function<void(const std::string&)> onChosen) {
            offered.clear();
            for (const auto& [key, text] : choices)
                offered.push_back(key + "=" + text);
            chosen = std::move(onChosen);
        });
    }
    void TearDown() override {
        // The hook captures this fixture but is set on the class, so it would outlive the test and
        // be called with a dangling pointer. An empty function removes it before the scene goes.
        SeparatorSetting::UsePicker({});
        EditorScene::TearDown();
    }

    // A 4 x 4 level: railway cells (0,0) dir 1, (1,0) dir 3, (2,0) dir 2, (3,0) dir 4 with a platform holding
    // chip 0 and a block; a ground cell at (0,1).
    void OpenRailwayLevel() {
        LevelConfig level(1, 1, 4, 4);
        Rail(level, 0, 0, 1);
        Rail(level, 1, 0, 3);
        Rail(level, 2, 0, 2);
        // Rail hands back the record it made, and the platform is filled in through it. This has
        // to happen before WriteLevel and Open, which put the finished level on the board.
        auto withPlatform = Rail(level, 3, 0, 4);
        withPlatform->CreatePlatform();
        auto block = std::make_shared<CustomDataConfig>();
        block->type = "ice";
        // The block marks this platform as the original one: a platform made fresh by the toggle
        // has empty uppers, so the two can be told apart.
        withPlatform->p->uppers.push_back(block);
        Ground(level, 0, 1);
        WriteLevel(level);
        Open();
    }
    // Dereferences the railway record without a check, so it is for railway cells alone. For a
    // ground cell, railway() is null and the tests compare that pointer directly.
    RailwayTerrainConfig& RailAt(int x, int y) { return *View(x, y)->railway(); }
    // The first click starts a new selection, and the later ones pass true to add to it. The order
    // given is the order of selection, which decides the shown cell and the direction of a jump.
    // The list must hold at least one cell.
    void Select(std::vector<std::pair<int, int>> cells) {
        ClickCell(cells[0].first, cells[0].second);
        for (size_t i = 1; i < cells.size(); ++i)
            ClickCell(cells[i].first, cells[i].second, true);
    }
    void Press(const std::string& control) { Click(kRailway + control); }
    std::string JumpInfo() { return Text(std::string(kRailway) + "jumpInfo"); }
    // The whole level as JSON text. Comparing it before and after an action catches a change in
    // any written field, not just those a test thinks of.
    std::string LevelText() { return LevelEditor::LevelJsonFile::Write(Level()); }

    std::vector<std::string> offered;
    std::function<void(const std::string&)> chosen;
};

// The cases run on one level, each starting from the direction the last one left: (1,0) goes 3, 1,
// 2, 4, 3. With setRight last its press is a real change from 4 to 3; as the first case it would
// pass even if the button did nothing.
TEST_F(SubPanels, DirectionButtonsSetTheSelectedRailwayCellsAndRedrawTheirRails) {
    OpenRailwayLevel();
    struct Case {
        const char* button;
        int dir;
        const char* sprite;  // of (1,0), whose neighbours are (0,0) dir 1 and (2,0) dir 2
    };
    for (const Case& c :
         {Case{"setUp", 1, "tex_terrain_railway_Top"}, Case{"setDown", 2, "tex_terrain_railway_Bottom"},
          Case{"setLeft", 4, "tex_terrain_railway_Left"}, Case{"setRight", 3, "tex_terrain_railway_Right"}}) {
        // The cases share the same assertions, so the button's name is what tells a failing one
        // apart.
        SCOPED_TRACE(c.button);
        Select({{1, 0}, {0, 1}});
        Press(c.button);
        EXPECT_EQ(RailAt(1, 0).dir, c.dir);
        EXPECT_EQ(SpriteOf(View(1, 0)->terrainIcon.get()), c.sprite);
        EXPECT_EQ(View(0, 1)->railway(), nullptr) << "the ground cell is skipped";
    }
}

TEST_F(SubPanels, ThePlatformToggleGivesFreshPlatformsOrTakesThemAway) {
    OpenRailwayLevel();
    // (3,0) is clicked first, so the toggle shows its platform as on although (0,0) has none.
    // Setting the toggle off is then a real change for this mixed selection.
    Select({{3, 0}, {0, 0}});
    EXPECT_TRUE(ui.Object(std::string(kRailway) + "setPlatform").GetComponent<engine::ui::Toggle>()->IsOn())
        << "the first selected railway cell has a platform";
    EXPECT_EQ(RailAt(3, 0).p->uppers.size(), 1u) << "showing the selection changes no platform";
    EXPECT_EQ(RailAt(0, 0).p, nullptr);
    ASSERT_TRUE(ui.SetToggle(std::string(kRailway) + "setPlatform", false)) << ui.Why();
    Frames(1);
    EXPECT_EQ(RailAt(3, 0).p, nullptr);
    EXPECT_EQ(RailAt(0, 0).p, nullptr);
    EXPECT_FALSE(Shown(View(3, 0)->platformIcon.get()));

    ASSERT_TRUE(ui.SetToggle(std::string(kRailway) + "setPlatform", true)) << ui.Why();
    Frames(1);
    for (auto [x, y] : {std::pair{3, 0}, std::pair{0, 0}}) {
        ASSERT_NE(RailAt(x, y).p, nullptr);
        EXPECT_EQ(RailAt(x, y).p->type.value_or(""), "railwayplatform");
        // Empty uppers show that (3,0) did not get its old platform with the ice block back:
        // switching off and on again loses what stood on it.
        EXPECT_TRUE(RailAt(x, y).p->uppers.empty());
        EXPECT_TRUE(Shown(View(x, y)->platformIcon.get()));
    }
}

// The steps build on one another: a refused selection, a link, a relink and a chain. A link is
// kept twice, as rt on the source (where it goes) and rts on the landing cell (where it comes
// from), and both sides have to agree.
TEST_F(SubPanels, TheJumpButtonLinksTheFirstSelectedCellToTheSecond) {
    OpenRailwayLevel();
    // One cell is too few for a link, so the button answers with a message asking for two.
    Select({{0, 0}});
    Press("setJump");
    EXPECT_TRUE(TipsShown());
    EXPECT_EQ(Text("Editor/Tips/tipsText"), "选俩");
    // The message is closed here so that the later check for no message looks at the next press
    // and not at this one.
    Click("Editor/Tips/closeBtn");

    Select({{0, 0}, {0, 1}});
    const std::string before = LevelText();
    Press("setJump");
    EXPECT_EQ(LevelText(), before) << "a ground cell: nothing, no message";
    EXPECT_FALSE(TipsShown());

    Select({{0, 0}, {2, 0}});
    Press("setJump");
    EXPECT_EQ(RailAt(0, 0).rt, (Coord{2, 0}));
    EXPECT_EQ(RailAt(2, 0).rts, (Coord{0, 0}));
    EXPECT_EQ(JumpInfo(), "(0,0)-->(2,0)");
    // (0,0) has dir 1, up, and shows its arrow on that side. (2,0) has dir 2, down, and as a
    // landing cell shows the opposite side, so both arrows are the top one.
    EXPECT_TRUE(Shown(View(0, 0)->transport->top.get())) << "the source's arrow on its own direction";
    EXPECT_TRUE(Shown(View(2, 0)->transport->top.get())) << "a landing of the opposite direction";

    // Relinking the source cuts the old landing cell's reference back to it.
    Select({{0, 0}, {1, 0}});
    Press("setJump");
    EXPECT_EQ(RailAt(0, 0).rt, (Coord{1, 0}));
    EXPECT_EQ(RailAt(1, 0).rts, (Coord{0, 0}));
    // (-1,-1) is the value for no link. Without this reset (2,0) would still name (0,0) as its
    // source while (0,0) already points to (1,0).
    EXPECT_EQ(RailAt(2, 0).rts, (Coord{-1, -1}));
    EXPECT_FALSE(Shown(View(2, 0)->transport->top.get()));

    // A cell may send and receive: B with B first shows its own jump.
    Select({{1, 0}, {3, 0}});
    Press("setJump");
    // (1,0) now holds rts (0,0) and rt (3,0) at once. Sending and receiving use separate fields,
    // so the new outgoing link leaves the incoming one whole.
    EXPECT_EQ(RailAt(0, 0).rt, (Coord{1, 0}));
    EXPECT_EQ(RailAt(1, 0).rts, (Coord{0, 0}));
    EXPECT_EQ(RailAt(1, 0).rt, (Coord{3, 0}));
    EXPECT_EQ(JumpInfo(), "(1,0)-->(3,0)");
}

TEST_F(SubPanels, RefreshShowsTheFirstRailwayCellAndChangesNoRecord) {
    LevelConfig level(1, 1, 3, 1);
    auto a = Rail(level, 0, 0, 3);
    auto b = Rail(level, 1, 0, 3);
    Ground(level, 2, 0);
    // The link is written by hand on both records, with tc as the source's colour and tsc as the
    // landing cell's, so the test does not depend on the setJump button.
    a->rt = {1, 0};
    a->tc = "blue";
    b->rts = {0, 0};
    b->tsc = "blue";
    WriteLevel(level);
    Open();
    auto* panel = engine::scene::FindFirst<LevelEditor::RailwaySetting>(true);
    ASSERT_NE(panel, nullptr);
    auto* color = ui.Object(std::string(kRailway) + "setColor").GetComponent<engine::ui::Dropdown>();
    struct Case {
        std::vector<std::pair<int, int>> selection;
        const char* info;
        int colour;
    };
    // The first case starts with the ground cell (2,0), which the panel passes over to show (0,0).
    // The second selects the landing cell alone, and the text still reads from source to landing.
    for (const Case& c : {Case{{{2, 0}, {0, 0}}, "(0,0)-->(1,0)", 1}, Case{{{1, 0}}, "(0,0)-->(1,0)", 1}}) {
        Select(c.selection);
        // Taken after the selection, so the comparison covers exactly what Refresh does. Setting
        // the dropdown to show a colour must not write that colour back into the records.
        const std::string before = LevelText();
        panel->Refresh();
        EXPECT_EQ(JumpInfo(), c.info);
        EXPECT_EQ(color->Value(), c.colour);
        EXPECT_EQ(LevelText(), before);
    }
}

// The colour travels from the source: choosing one with (0,0) selected writes tc there and tsc on
// (2,0), the cell its rt names, though (2,0) is not selected.
TEST_F(SubPanels, TheColourGoesToSourcesAndTheirLandingCellsOnly) {
    OpenRailwayLevel();
    Select({{0, 0}, {2, 0}});
    Press("setJump");
    Select({{2, 0}});
    ASSERT_TRUE(ui.Choose(std::string(kRailway) + "setColor", "Blue")) << ui.Why();
    Frames(1);
    // value_or("") lets a missing colour and an empty one both count as unchanged.
    EXPECT_EQ(RailAt(2, 0).tsc.value_or(""), "") << "a landing cell alone changes nothing";
    Select({{0, 0}});
    ASSERT_TRUE(ui.Choose(std::string(kRailway) + "setColor", "Blue")) << ui.Why();
    Frames(1);
    // The dropdown's label is "Blue", while the record stores the lower-case name.
    EXPECT_EQ(RailAt(0, 0).tc.value_or(""), "blue");
    EXPECT_EQ(RailAt(2, 0).tsc.value_or(""), "blue");
    EXPECT_EQ(View(0, 0)->transport->top->color, (engine::Color{0, 0, 1, 1}));
    EXPECT_EQ(View(2, 0)->transport->top->color, (engine::Color{0, 0, 1, 1}));
}

TEST_F(SubPanels, ClearingTakesBothEndsOfTheSelectedSourcesJumps) {
    OpenRailwayLevel();
    Select({{0, 0}, {2, 0}});
    Press("setJump");
    Select({{2, 0}});
    Press("clearJump");
    EXPECT_EQ(RailAt(2, 0).rts, (Coord{0, 0})) << "a landing cell alone keeps its jump";
    Select({{0, 0}});
    // The jump is coloured first so that clearing has a colour to remove at both ends, not just
    // the coordinates.
    ASSERT_TRUE(ui.Choose(std::string(kRailway) + "setColor", "Blue")) << ui.Why();
    Frames(1);
    EXPECT_EQ(RailAt(2, 0).tsc.value_or(""), "blue");
    Press("clearJump");
    EXPECT_EQ(RailAt(0, 0).rt, (Coord{-1, -1}));
    // The fallback "?" makes a missing field fail: after clearing, the colour must be present and
    // empty. With "" as the fallback, a missing field would pass too.
    EXPECT_EQ(RailAt(0, 0).tc.value_or("?"), "");
    EXPECT_EQ(RailAt(2, 0).rts, (Coord{-1, -1}));
    EXPECT_EQ(RailAt(2, 0).tsc.value_or("?"), "");
    EXPECT_FALSE(Shown(View(0, 0)->transport->top.get()));
    EXPECT_FALSE(Shown(View(2, 0)->transport->top.get()));
    EXPECT_EQ(JumpInfo(), "");
}

// The source names a ground cell, so there is no landing record to update. Colouring and clearing
// must still work on the source's own fields and not stop at, or dereference, the absent railway
// record.
TEST_F(SubPanels, AJumpToACellThatIsNoRailwayCellIsClearedOnItsOwnSide) {
    LevelConfig level(1, 1, 2, 1);
    auto a = Rail(level, 0, 0, 3);
    a->rt = {1, 0};
    a->tc = "red";
    Ground(level, 1, 0);
    WriteLevel(level);
    Open();
    Select({{0, 0}});
    ASSERT_TRUE(ui.Choose(std::string(kRailway) + "setColor", "Blue")) << ui.Why();
    Frames(1);
    EXPECT_EQ(RailAt(0, 0).tc.value_or(""), "blue");
    EXPECT_TRUE(log.Contains("cell (0,0): rail jump target (1,0) is not a railway cell"));
    Press("clearJump");
    EXPECT_EQ(RailAt(0, 0).rt, (Coord{-1, -1}));
    EXPECT_EQ(RailAt(0, 0).tc.value_or("?"), "");
}

// ---- separators

TEST_F(SubPanels, AddButtonsOfferTheTemplatesOfTheirRotation) {
    // Two templates have rotation 0 and one has 90. Up and down offer the 0 ones, left and right
    // the 90 one, listed in catalogue order with the id as key.
    WriteCatalogue(
        "separator_object_config.json",
        R"([{"id": 1, "type": "wall", "rotation": 0, "resource": "sep_wall", "display_name": "Wall"},
                       {"id": 2, "type": "fence", "rotation": 90, "resource": "sep_fence", "display_name": "Fence"},
                       {"id": 3, "type": "glass", "rotation": 0, "resource": "sep_glass", "display_name": "Glass"}])");
    WriteLevel(1, 1, 3, 3);
    Open();
    Click(std::string(kSeparator) + "add_up");
    EXPECT_TRUE(offered.empty()) << "nothing selected: no picker";
    ClickCell(1, 1);
    for (auto [button, choices] : {std::pair{"add_up", std::vector<std::string>{"1=Wall", "3=Glass"}},
                                   std::pair{"add_down", std::vector<std::string>{"1=Wall", "3=Glass"}},
                                   std::pair{"add_left", std::vector<std::string>{"2=Fence"}},
                                   std::pair{"add_right", std::vector<std::string>{"2=Fence"}}}) {
        Click(std::string(kSeparator) + button);
        EXPECT_EQ(offered, choices) << button;
    }
}

// A separator belongs to the edge between two cells. The test adds, repeats and removes separators
// from either side and checks that the level holds one record per edge.
TEST_F(SubPanels, SeparatorsStandOnceOnEachEdgeWhicheverCellTheyWereAddedFrom) {
    WriteCatalogue(
        "separator_object_config.json",
        R"([{"id": 1, "type": "wall", "rotation": 0, "resource": "sep_wall", "display_name": "Wall"},
                       {"id": 2, "type": "fence", "rotation": 90, "resource": "sep_fence", "display_name": "Fence"}])");
    WriteLevel(1, 1, 3, 5);
    Open();
    // Writes each record as id, both cells and rotation, such as "1:(2,3)(2,4)@0". The list keeps
    // the level's order, so the comparisons check order as well as content.
    auto pairs = [&] {
        std::vector<std::string> out;
        for (const auto& s : Level().separators)
            out.push_back(std::to_string(s->id) + ":" + s->adjoinCoord[0].ToString() +
                          s->adjoinCoord[1].ToString() + "@" + std::to_string(s->rotation));
        return out;
    };
    auto add = [&](const char* button, const std::string& key) {
        Click(std::string(kSeparator) + button);
        ASSERT_TRUE(chosen);
        chosen(key);
        // Emptied after use, so a later click that opens no picker fails the check above it
        // instead of running the previous callback again. That ASSERT leaves the lambda alone; the
        // test itself goes on.
        chosen = nullptr;
        Frames(1);
    };
    ClickCell(2, 3);
    add("add_up", "1");
    add("add_up", "1");
    EXPECT_EQ(pairs(), (std::vector<std::string>{"1:(2,3)(2,4)@0"})) << "twice on one edge adds one";
    ClickCell(2, 4);
    // Down from (2,4) is the edge up from (2,3). The record has the lower cell first, so both ways
    // lead to the pair (2,3)(2,4) and the second add is recognised as a duplicate.
    add("add_down", "1");
    EXPECT_EQ(pairs().size(), 1u) << "the same edge from the other cell";
    // The board has 5 rows, 0 to 4, so the upper cell (2,5) does not exist and is still stored as
    // the pair's second coordinate.
    add("add_up", "1");
    EXPECT_EQ(pairs().back(), "1:(2,4)(2,5)@0") << "the top row pairs with a cell outside the board";
    add("add_up", "x");
    add("add_up", "7");
    EXPECT_EQ(pairs().size(), 2u) << "a key that is not a number, or names no template, adds nothing";

    // With two cells selected, one choice adds a separator per cell: two from add_up and two from
    // add_right. Together with the two already there that makes six.
    Select({{0, 0}, {0, 1}});
    add("add_up", "1");
    add("add_right", "2");
    EXPECT_EQ(pairs(), (std::vector<std::string>{"1:(2,3)(2,4)@0", "1:(2,4)(2,5)@0", "1:(0,0)(0,1)@0",
                                                 "1:(0,1)(0,2)@0", "2:(0,0)(1,0)@90", "2:(0,1)(1,1)@90"}));
    ASSERT_EQ(Manager().SeparatorItems().size(), 6u) << "the overlays follow";
    // Index 4 is the fifth record, the first fence, so the sprite shows that overlays stand in the
    // order of the level's list.
    EXPECT_EQ(SpriteOf(Manager().SeparatorItems()[4]->GetComponent<SeparatorItem>()->image.get()),
              "sep_fence");

    // Left of (1,0) is the edge (0,0)(1,0), which was added as the right side of (0,0). Of the
    // next two removals, right of (2,4) finds nothing and down takes (2,3)(2,4), so six become
    // four.
    ClickCell(1, 0);
    Click(std::string(kSeparator) + "remove_left");
    ClickCell(2, 4);
    Click(std::string(kSeparator) + "remove_right");
    Click(std::string(kSeparator) + "remove_down");
    EXPECT_EQ(pairs(), (std::vector<std::string>{"1:(2,4)(2,5)@0", "1:(0,0)(0,1)@0", "1:(0,1)(0,2)@0",
                                                 "2:(0,1)(1,1)@90"}))
        << "removed from the other cell of the edge; a side without one changes nothing";
    EXPECT_EQ(Manager().SeparatorItems().size(), 4u);
}

}  // namespace
}  // namespace leveltest

namespace leveltest {
namespace {

// Without a test's picker the add buttons open the scene's type picker, and its choice adds the separator.
TEST_F(EditorScene, AnAddButtonOpensTheScenesTypePickerAndItsChoiceAddsTheSeparator) {
    WriteCatalogue(
        "separator_object_config.json",
        R"([{"id": 4, "type": "wall", "rotation": 0, "resource": "sep_wall", "display_name": "Wall"}])");
    WriteLevel(1, 1, 3, 3);
    Open();
    ClickCell(1, 1);
    Click(std::string(kSeparator) + "add_up");
    ASSERT_TRUE(LevelEditor::TypeSelectManager::instance);
    EXPECT_TRUE(LevelEditor::TypeSelectManager::instance->IsShown());
    EXPECT_EQ(LevelEditor::TypeSelectManager::instance->Keys(), (std::vector<std::string>{"4"}));
    // Picker buttons are named by position, not by key: Type_0 is the first choice, whose key here
    // is "4".
    Click("Editor/TypeSelect/container/Type_0");
    Frames(1);
    ASSERT_EQ(Level().separators.size(), 1u);
    EXPECT_EQ(Level().separators[0]->id, 4);
    EXPECT_FALSE(LevelEditor::TypeSelectManager::instance->IsShown());
}

}  // namespace
}  // namespace leveltest

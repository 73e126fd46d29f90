// The terrain settings panel worked as a designer would (board clicks, the UI driver, the picker): shared
// values against their mixed forms without the level changing, activity, terrain types, gravity, flags, the
// step count of a step can, teleport pairs and covers (offers, placement, clearing).
#include <gtest/gtest.h>

#include "leveleditor/tests/TerrainSettingsFixture.h"

namespace leveltest {
namespace {

using LevelEditor::TerrainSettingManager;

// Selecting cells fills the panel's controls, and filling a control could easily fire its change
// handler and write to the level. Comparing the saved text before and after catches a write to any
// saved field.
TEST_F(TerrainSettings, ShowsWhatTheSelectionSharesOrItsMixedFormAndNeverChangesTheLevel) {
    OpenLevel(4, 4);
    View(1, 1)->isPuddingReceivingPoint(true);
    View(1, 1)->isSetGlassWindow(true);
    View(1, 1)->gravityDirection("4");
    // Taken after the three edits above, so the comparison covers what the selections do and not
    // the preparation.
    const std::string before = Saved();

    ClickCell(1, 1);
    EXPECT_EQ(Text(kPanel + "terrainCoord"), "(1,1)");
    EXPECT_TRUE(On(kPanel + "ActiveToggle"));
    EXPECT_TRUE(ui.Visible(kPanel + "ContentSetting"));
    EXPECT_TRUE(On(kContent + "puddingToggle"));
    EXPECT_EQ(Caption(kContent + "gravitySelect"), "Left");
    EXPECT_EQ(Caption(kContent + "chipSelect"), "Empty");

    // The two cells disagree, and the controls show that in different ways: coordinate and gravity
    // turn to "--", the pudding toggle goes off, and the glass window toggle keeps the first
    // cell's value.
    ClickCell(2, 2, true);  // an unflagged cell with the default gravity
    EXPECT_EQ(Text(kPanel + "terrainCoord"), "--");
    EXPECT_FALSE(On(kContent + "puddingToggle"));
    EXPECT_TRUE(On(kContent + "GlassWindowToggle")) << "the first cell's flag";
    EXPECT_EQ(Caption(kContent + "gravitySelect"), "--");
    EXPECT_EQ(Saved(), before);

    // A flag edit writes every selected cell; a second selection that disagrees changes nothing.
    ASSERT_TRUE(ui.SetToggle(kContent + "ladybirdToggle", true)) << ui.Why();
    EXPECT_TRUE(View(1, 1)->isLadybirdReceivingPoint());
    EXPECT_TRUE(View(2, 2)->isLadybirdReceivingPoint());
    EXPECT_FALSE(View(3, 3)->isLadybirdReceivingPoint());

    // The panel moves from flagged cells to an unflagged one. The explicit Refresh repeats the
    // fill, and the toggle must still read off.
    ClickCell(0, 0);
    EXPECT_EQ(ui.Text(kPanel + "terrainCoord"), "(0,0)");
    Panel().Refresh();
    EXPECT_FALSE(On(kContent + "ladybirdToggle"));
}

TEST_F(TerrainSettings, ActivityAndTerrainTypeWriteEverySelectedCell) {
    OpenLevel(4, 4, {{2, 2}});
    // One cell is on and one off, so the toggle shows off and the content is hidden. That display
    // must not be written back, or (1,1) would lose its record.
    Select({{1, 1}, {2, 2}});
    EXPECT_FALSE(On(kPanel + "ActiveToggle"));
    EXPECT_FALSE(ui.Visible(kPanel + "ContentSetting"));
    EXPECT_TRUE(View(1, 1)->isActive()) << "showing a mixed selection deactivates nothing";

    ASSERT_TRUE(ui.SetToggle(kPanel + "ActiveToggle", true)) << ui.Why();
    Frames(1);
    EXPECT_TRUE(View(2, 2)->isActive());
    EXPECT_TRUE(ui.Visible(kPanel + "ContentSetting"));

    // Three cells, one already a railway cell: only the two others get new records.
    ClickCell(3, 3);
    // Makes (3,3) a railway cell in advance, so that the next selection mixes both types.
    ASSERT_TRUE(ui.Choose(kContent + "terrainType", "Railway")) << ui.Why();
    Frames(1);
    // Both records are kept alive by these pointers, so a new record cannot reuse an old address
    // and the comparisons below are reliable.
    std::shared_ptr<TerrainConfig> railway = View(3, 3)->config();
    std::shared_ptr<TerrainConfig> ground = View(1, 1)->config();
    // The order of the clicks matters: (1,1) comes first and is still ground, so the dropdown
    // shows Ground and choosing Railway counts as a change.
    Select({{1, 1}, {2, 2}, {3, 3}});
    EXPECT_EQ(ui.Text(kContent + "terrainType/Text"), "Ground") << "the first cell's type";
    EXPECT_FALSE(ui.Visible(kContent + "railwaySetting"));
    ASSERT_TRUE(ui.Choose(kContent + "terrainType", "Railway")) << ui.Why();
    Frames(1);
    // The same pointer means the cell was skipped and kept its railway settings. The skipping has
    // to happen before ResetConfig, which makes a new record even when the type is the same.
    EXPECT_EQ(View(3, 3)->config(), railway);
    EXPECT_NE(View(1, 1)->config(), ground);
    EXPECT_EQ(View(1, 1)->config()->type, "railway");
    EXPECT_EQ(Level().rts.size(), 3u);
    EXPECT_TRUE(ui.Visible(kContent + "railwaySetting"));

    // Switching cells off drops their records.
    ASSERT_TRUE(ui.SetToggle(kPanel + "ActiveToggle", false)) << ui.Why();
    EXPECT_TRUE(Level().rts.empty());
    EXPECT_FALSE(ui.Visible(kPanel + "ContentSetting"));
}

TEST_F(TerrainSettings, GravityAndChipComeFromThePicker) {
    OpenLevel(3, 3);
    Select({{0, 0}, {1, 0}});
    Click(kContent + "gravitySelect");
    // The keys are the numbers stored in g, in the picker's own order, with 3 last. The panel
    // shows a word for them: 3 is stored and "Right" appears.
    EXPECT_EQ(Picker().Keys(), (std::vector<std::string>{"1", "2", "4", "3"}));
    Pick("3");
    EXPECT_EQ(Caption(kContent + "gravitySelect"), "Right");
    EXPECT_EQ(View(0, 0)->config()->g, 3);
    EXPECT_EQ(View(1, 0)->config()->g, 3);
    // An unselected cell keeps the default gravity 2.
    EXPECT_EQ(View(0, 1)->config()->g, 2);

    EXPECT_FALSE(ui.Visible(kContent + "stepCount"));
    Click(kContent + "chipSelect");
    // The fixture adds chip object 5 alone; object 0 comes with the level.
    EXPECT_EQ(Picker().Keys(), (std::vector<std::string>{"0", "5"}));
    Pick("5");
    EXPECT_EQ(Caption(kContent + "chipSelect"), "Can");
    // Both cells get the chip from one choice, and the count shown below is the can's own
    // const_step_count of 7.
    EXPECT_EQ(View(0, 0)->chipId(), 5);
    EXPECT_EQ(View(1, 0)->chipId(), 5);
    EXPECT_TRUE(ui.Visible(kContent + "stepCount")) << "a step can shows its count";
    EXPECT_EQ(Text(kContent + "stepCount/stepCountInputField/Text"), "7");
}

TEST_F(TerrainSettings, StepCountTakesWholeNumbersWithinItsRange) {
    struct Case {
        const char* typed;
        int stored;  // on both cells
    };
    // Whole numbers are clamped to 1 to 25, so 40 gives 25 and -3 gives 1. The rest is refused and
    // leaves the 7 of the can: a plus sign, a decimal point, a digit outside ASCII, a number too
    // large for an int and a leading space. The integer property row is more lenient and accepts
    // spaces.
    const Case cases[] = {{"0", 1},   {"-3", 1}, {"40", 25},         {"12", 12}, {"+5", 7},
                          {"5.0", 7}, {"٥", 7},  {"99999999999", 7}, {" 5", 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Every case starts from a newly opened level, so a refused text is measured against 7 and
        // not against the 12 of an earlier case.
        OpenLevel(3, 3);
        Select({{0, 0}, {1, 0}});
        Click(kContent + "chipSelect");
        Pick("5");
        TypeSteps(c.typed);
        EXPECT_EQ(View(0, 0)->stepCount(), c.stored);
        EXPECT_EQ(View(1, 0)->stepCount(), c.stored);
        // The old player is destroyed first. Assigning the new one directly would construct it
        // while the old scene still existed.
        player.reset();
        player = std::make_unique<engine::Player>();
        // A new player has no scenes registered, so the next Open depends on this builder being
        // registered again.
        player->Scenes().Register("LevelEditor",
                                  [](engine::Scene&) { LevelEditor::EditorSceneBuilder::Build(); });
    }
}

TEST_F(TerrainSettings, TypingTheFirstCellsCountChangesNothingEvenWhenOthersDiffer) {
    OpenLevel(3, 3);
    Select({{0, 0}, {1, 0}});
    Click(kContent + "chipSelect");
    Pick("5");
    // The counts are now 7 and 9, so the field is empty after the refresh. Typing 7 matches the
    // first cell and is treated as no edit; writing it to the selection would overwrite the 9.
    View(1, 0)->stepCount(9);
    Panel().Refresh();
    EXPECT_EQ(Text(kContent + "stepCount/stepCountInputField/Text"), "");
    TypeSteps("7");
    EXPECT_EQ(View(1, 0)->stepCount(), 9);
}

TEST_F(TerrainSettings, TeleportPairsAreShownInEitherOrderAndClearedOnBothSides) {
    OpenLevel(8, 8);
    // A pair needs two cells, so with one selected the panel shows a tip asking for two terrains.
    ClickCell(1, 1);
    Click(kContent + "transportSelect");
    EXPECT_TRUE(TipsShown());
    EXPECT_EQ(Text("Editor/Tips/tipsText"), "请选择两个地形!");
    Click("Editor/Tips/closeBtn");

    // The order of selection sets the direction: the first cell gets the end in t and the second
    // gets the start in ts.
    Select({{2, 3}, {4, 5}});
    EXPECT_EQ(Text(kContent + "transportText"), "Set Teleport");
    Click(kContent + "transportSelect");
    EXPECT_EQ(Text(kContent + "transportText"), "(2,3)==>(4,5)");
    EXPECT_EQ(View(2, 3)->config()->t, (Coord{4, 5}));
    EXPECT_EQ(View(4, 5)->config()->ts, (Coord{2, 3}));
    Select({{4, 5}, {2, 3}});
    EXPECT_EQ(Text(kContent + "transportText"), "(2,3)==>(4,5)") << "recognised through B's start";

    // (4,5) now ends one teleport and starts another. Selected alone it shows both, with the
    // incoming pair first.
    Select({{4, 5}, {6, 7}});
    Click(kContent + "transportSelect");
    ClickCell(4, 5);
    EXPECT_EQ(Text(kContent + "transportText"), "(2,3)==>(4,5)___(4,5)==>(6,7)");

    // Each of these cells belongs to a pair, but not with the other, so the text is "...". The
    // panel asks for two empty cells and leaves the level as it was, since a new link would break
    // the existing ones.
    Select({{2, 3}, {6, 7}});
    EXPECT_EQ(Text(kContent + "transportText"), "...");
    const std::string before = Saved();
    Click(kContent + "transportSelect");
    EXPECT_EQ(Text("Editor/Tips/tipsText"), "请选择两个空的传送地形!");
    EXPECT_EQ(Saved(), before);
    Click("Editor/Tips/closeBtn");

    // Clearing the middle cell undoes both of its pairs, so three cells have to be checked.
    ClickCell(4, 5);
    Click(kContent + "ClearTransport");
    EXPECT_EQ(Text(kContent + "transportText"), "");
    for (Coord c : {Coord{2, 3}, Coord{4, 5}, Coord{6, 7}}) {
        EXPECT_FALSE(View(c.x, c.y)->config()->t.GreaterEqualsThanZero()) << c.ToString();
        EXPECT_FALSE(View(c.x, c.y)->config()->ts.GreaterEqualsThanZero()) << c.ToString();
    }
    // Retyping or switching off a paired cell leaves its partner pointing nowhere.
    Select({{2, 3}, {4, 5}});
    Click(kContent + "transportSelect");
    ClickCell(4, 5);
    ASSERT_TRUE(ui.Choose(kContent + "terrainType", "Railway")) << ui.Why();
    Frames(1);
    EXPECT_FALSE(View(2, 3)->config()->t.GreaterEqualsThanZero());
    // (2,3) can be paired again because the retype above freed it. This time the partner is
    // switched off instead, which must have the same effect.
    Select({{2, 3}, {6, 7}});
    Click(kContent + "transportSelect");
    ClickCell(6, 7);
    ASSERT_TRUE(ui.SetToggle(kPanel + "ActiveToggle", false)) << ui.Why();
    EXPECT_FALSE(View(2, 3)->config()->t.GreaterEqualsThanZero());
}

TEST_F(TerrainSettings, CoverOffersFitTheSelectionAndPlacementKeepsEverySelectedCell) {
    OpenLevel(4, 4);
    // A 2 x 2 block holds each template except "long", which needs three cells in a row. The keys
    // are sorted because their order is not under test.
    Select({{1, 1}, {2, 1}, {1, 2}, {2, 2}});
    Click(kContent + "coverSelect");
    ASSERT_TRUE(Picker().IsShown());
    std::vector<std::string> keys = Picker().Keys();
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"11", "12", "13", "14"})) << "1.9 x 2 truncates to 1 x 2";
    Click("Editor/TypeSelect/closeButton");

    // The selection is larger than the 2 x 2 template. A template is offered when it fits
    // somewhere inside, and the cover then takes all nine cells while keeping the template's size,
    // rotation and type.
    Select({{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}});
    Click(kContent + "coverSelect");
    Pick("14");
    ASSERT_EQ(Level().covers.size(), 1u);
    const CoverConfig& cover = *Level().covers[0];
    EXPECT_EQ(cover.coords.size(), 9u);
    EXPECT_EQ(cover.coords.front(), (Coord{0, 0}));
    EXPECT_EQ(cover.sizeX, 2);
    EXPECT_EQ(cover.sizeY, 2);
    EXPECT_EQ(cover.rotation, 90);
    EXPECT_EQ(cover.type, "moss");
    EXPECT_EQ(Caption(kContent + "coverSelect"), "square");
    // A cell that has a cover cannot be given another until the first is cleared, so the button is
    // locked meanwhile.
    EXPECT_FALSE(ui.Interactable(kContent + "coverSelect"));

    // One selected cell of it clears the whole cover.
    ClickCell(2, 2);
    EXPECT_EQ(Caption(kContent + "coverSelect"), "square");
    Click(kContent + "ClearCover");
    EXPECT_TRUE(Level().covers.empty());
    EXPECT_EQ(Caption(kContent + "coverSelect"), "");
    EXPECT_TRUE(ui.Interactable(kContent + "coverSelect"));
}

TEST_F(TerrainSettings, CoverOffersFollowTheBoardEdgesAndSayWhenNothingFits) {
    std::vector<std::shared_ptr<CoverObjectConfig>> shapes;
    // Shape 1 needs four cells and shape 3 needs one. Shape 2 is half a cell wide, which truncates
    // to 0.
    for (auto [id, x, y] : {std::tuple{1, 2.f, 2.f}, std::tuple{2, 0.5f, 1.f}, std::tuple{3, 1.f, 1.f}}) {
        auto s = std::make_shared<CoverObjectConfig>();
        s->id = id;
        s->display_name = "s" + std::to_string(id);
        s->size = {x, y};
        shapes.push_back(s);
    }
    // An L of three cells holds no 2 x 2; a footprint below one cell is never offered.
    EXPECT_EQ(TerrainSettingManager::CoverOffers(shapes, 3, 3, {{0, 0}, {1, 0}, {0, 1}}),
              (PropMap{{"3", "s3"}}));
    // The arguments after the shapes are the board's width and height and the selected cells. With
    // the full square selected, the 2 x 2 shape fits and joins the single cell.
    EXPECT_EQ(TerrainSettingManager::CoverOffers(shapes, 2, 2, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}),
              (PropMap{{"1", "s1"}, {"3", "s3"}}));
    // The selected cell lies outside the 2 x 2 board, so not even the one-cell shape is offered.
    EXPECT_TRUE(TerrainSettingManager::CoverOffers(shapes, 2, 2, {{5, 5}}).empty());

    // Replaces the fixture's templates before the level is opened. The one left is three cells
    // wide and the selection has two, so the panel shows a tip instead of an empty picker.
    WriteCatalogue("cover_object_config.json",
                   R"([{"id": 15, "display_name": "long", "size": {"x": 3, "y": 1}}])");
    OpenLevel(4, 4);
    Select({{1, 1}, {2, 1}});
    Click(kContent + "coverSelect");
    EXPECT_FALSE(Picker().IsShown());
    EXPECT_EQ(Text("Editor/Tips/tipsText"), "Invalid Choice!");
}

}  // namespace
}  // namespace leveltest

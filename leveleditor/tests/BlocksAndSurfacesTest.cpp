// The block and surface lists of the terrain settings panel worked through the UI driver: which blocks a
// selection is offered (rectangles, the selection sorted for good), where small and big blocks go, the rows
// shown for a selection (which cell, which big block, their places and the containers' heights), retyping,
// property edits, removing and clearing.
#include <gtest/gtest.h>

#include "engine/ui/RectTransform.h"
#include "leveleditor/panels/PropertyItem.h"
#include "leveleditor/panels/TypeItem.h"
#include "leveleditor/tests/TerrainSettingsFixture.h"

namespace leveltest {
namespace {

const std::string kBlocks = kContent + "blockList/blockContainer/";
const std::string kBlockProperties = kContent + "blockPropertyList/blockPropertyContainer/";
const std::string kSurfaces = kContent + "surfaceList/surfaceContainer/";

// The catalogues are written before a level opens. The tests then build cells in the OpenLevel
// callback, select cells, work the panel's rows and compare the stored records with the rows
// shown.
class BlocksAndSurfaces : public TerrainSettings {
protected:
    void SetUp() override {
        TerrainSettings::SetUp();
        // Each footprint occurs for a reason: wood and ice cover one cell, crate 2 x 2, bar two
        // cells in a row, pole two in a column. Ice has an int, an enum and a float property to
        // cover the three editors, crate has one int, and wood has none.
        WriteCatalogue("block_info_config.xml",
                       "<list><b name=\"wood\" display_name=\"Wood\"><size x=\"1\" y=\"1\"/></b>"
                       "<b name=\"ice\" display_name=\"Ice\"><size x=\"1\" y=\"1\"/>"
                       "<int name=\"layer\" display_name=\"Layer\" default_value=\"1\" min_value=\"1\""
                       " max_value=\"5\"/>"
                       "<enum name=\"kind\" display_name=\"Kind\" default_value=\"b\" value_range=\"a,b\""
                       " display_value_range=\"A,B\"/>"
                       "<float name=\"speed\" display_name=\"Speed\" default_value=\"0.5\" min_value=\"0\""
                       " max_value=\"1\"/></b>"
                       "<b name=\"crate\" display_name=\"Crate\"><size x=\"2\" y=\"2\"/>"
                       "<int name=\"hp\" display_name=\"HP\" default_value=\"2\" min_value=\"1\""
                       " max_value=\"9\"/></b>"
                       "<b name=\"bar\" display_name=\"Bar\"><size x=\"2\" y=\"1\"/></b>"
                       "<b name=\"pole\" display_name=\"Pole\"><size x=\"1\" y=\"2\"/></b></list>");
        // The lower number comes first in a cell's list, so wood stands before ice whatever the
        // order in which they were added.
        WriteCatalogue("block_display_priority_config.json", R"({"wood": 1, "ice": 2, "crate": 1})");
        WriteCatalogue(
            "surface_info_config.xml",
            "<list><s name=\"jelly\" display_name=\"Jelly\"/><s name=\"moss\" display_name=\"Moss\"/>"
            "</list>");
        WriteCatalogue("surface_display_priority_config.json", R"({"jelly": 1, "moss": 2})");
    }
    // Without `ps` the record carries no properties of its own, and a property row then shows the
    // catalogue's default.
    static std::shared_ptr<CustomDataConfig> Record(const char* type, PropMap ps = {}) {
        auto r = std::make_shared<CustomDataConfig>();
        r->type = type;
        r->ps = std::move(ps);
        return r;
    }
    // The cell's record of a level being made.
    static TerrainConfig& Cell(LevelConfig& level, int x, int y) {
        // Searches only the plain cell records in gts; a cell held as a railway in rts is not
        // found. The throw stops the test at a wrong coordinate.
        for (auto& r : level.gts)
            if (r->c == Coord{x, y}) return *r;
        throw std::runtime_error("no cell");
    }
    std::vector<std::string> Types(int x, int y, bool blocks = true) {
        std::vector<std::string> out;
        // The cell must have a platform, because `p` is used without a test. Types come in stored
        // order, which is what the sorting checks rely on.
        const auto& p = View(x, y)->config()->p;
        for (const auto& r : blocks ? p->uppers : p->lowers)
            out.push_back(r->type.value_or(""));
        return out;
    }
    // Each row's place (its anchored position) and shown type.
    std::vector<std::string> RowsOf(const LevelEditor::TerrainSettingManager::Rows& rows) {
        // Gives each row as "type@y", with y cut to a whole number: "wood@-45" is a wood row
        // placed 45 below the container's origin. One comparison thus covers the rows' order, type
        // and layout.
        std::vector<std::string> out;
        for (const auto& row : rows) {
            engine::Vec2 at = engine::ui::RectTransform::Of(row->Owner())->AnchoredPosition();
            out.push_back(row->config()->type.value_or("") + "@" + std::to_string(static_cast<int>(at.y)));
        }
        return out;
    }
    float Height(const std::string& path) {
        return engine::ui::RectTransform::Of(ui.Object(path))->SizeDelta().y;
    }
};

TEST_F(BlocksAndSurfaces, OffersFollowTheSortedSelectionsShape) {
    struct Case {
        const char* what;
        std::vector<Coord> cells;
        std::vector<std::string> offers;
    };
    // The cells are listed out of order on purpose, as the offer must depend on the shape and not
    // on the click order. The L spans 2 x 2 but fills only three cells, so it is no rectangle and
    // gets no crate. The square gets neither bar nor pole: a big block's size must match the
    // selection exactly.
    const Case cases[] = {
        {"a 2 x 2 square", {{2, 1}, {1, 1}, {1, 2}, {2, 2}}, {"wood", "ice", "crate"}},
        {"an L of three", {{1, 1}, {2, 1}, {1, 2}}, {"wood", "ice"}},
        {"two in a row", {{2, 1}, {1, 1}}, {"wood", "ice", "bar"}},
        {"two in a column", {{1, 2}, {1, 1}}, {"wood", "ice", "pole"}},
        {"one cell", {{1, 1}}, {"wood", "ice"}},
    };
    OpenLevel(4, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Select(c.cells);
        Click(kContent + "AddBlock");
        EXPECT_EQ(Picker().Keys(), c.offers);
        // Closes the picker without a choice, so the next case starts with the level unchanged.
        Click("Editor/TypeSelect/closeButton");
    }

    Select({{2, 1}, {1, 1}, {1, 2}, {2, 2}});
    Click(kContent + "AddBlock");
    // Already sorted when the picker opens, before anything is picked: by y first, then by x. The
    // new block's coords below take over this order.
    EXPECT_EQ(Selection(), (std::vector<std::string>{"(1,1)", "(2,1)", "(1,2)", "(2,2)"}));
    Pick("crate");
    EXPECT_EQ(Selection(), (std::vector<std::string>{"(1,1)", "(2,1)", "(1,2)", "(2,2)"}));
    ASSERT_EQ(Level().bigBlocks.size(), 1u);
    EXPECT_EQ(Level().bigBlocks[0]->coords, (std::vector<Coord>{{1, 1}, {2, 1}, {1, 2}, {2, 2}}));
    EXPECT_EQ(Level().bigBlocks[0]->ps, (PropMap{{"hp", "2"}}));
    EXPECT_EQ(Manager().BigBlockItems().size(), 1u) << "the board draws it";
    // A big block is stored once in the level's bigBlocks and leaves no record in the cells it
    // covers.
    EXPECT_TRUE(Types(1, 1).empty());
}

TEST_F(BlocksAndSurfaces, SmallBlocksGoToCellsWithAPlatformEachItsOwnCopy) {
    OpenLevel(4, 4, {}, [](LevelConfig& level) {
        auto rail = std::make_shared<RailwayTerrainConfig>();
        rail->type = "railway";
        rail->c = {3, 3};
        level.rts.push_back(rail);
        // The plain record at (3,3) is taken out, so the railway alone describes that cell and
        // there is no platform to put a block on.
        std::erase_if(level.gts, [](const auto& r) { return r->c == Coord{3, 3}; });
    });
    Select({{1, 1}, {2, 1}, {3, 3}});
    Click(kContent + "AddBlock");
    Pick("ice");
    EXPECT_EQ(Types(1, 1), (std::vector<std::string>{"ice"}));
    EXPECT_EQ(Types(2, 1), (std::vector<std::string>{"ice"}));
    EXPECT_FALSE(View(3, 3)->config()->p) << "a railway cell without platform gets nothing";
    // A new block gets each property's default_value written into its record as text, numbers
    // included.
    EXPECT_EQ(View(1, 1)->config()->p->uppers[0]->ps,
              (PropMap{{"layer", "1"}, {"kind", "b"}, {"speed", "0.5"}}));

    // Editing one cell later leaves the other alone.
    ClickCell(1, 1);
    Click(kBlocks + "TypeItem_0/EditButton");
    // The typed 9 is above the maximum of 5, so 5 is stored. The cell at (2,1) keeps 1, which it
    // could not do if both cells shared one record from the joint add.
    ASSERT_TRUE(ui.Type(kBlockProperties + "PropertyItem_Int_0/input", "9")) << ui.Why();
    Frames(1);
    EXPECT_EQ(*View(1, 1)->config()->p->uppers[0]->ps.Find("layer"), "5") << "kept within 1..5";
    EXPECT_EQ(*View(2, 1)->config()->p->uppers[0]->ps.Find("layer"), "1");
}

TEST_F(BlocksAndSurfaces, TheListShowsOneBigBlockAboveTheSmallBlocksOfTheLeastLoadedCell) {
    OpenLevel(5, 5, {}, [](LevelConfig& level) {
        // (1,1) holds three small blocks and (2,1) two, so the list takes its small rows from
        // (2,1): wood, then ice. The crate covers both cells and comes first.
        Cell(level, 1, 1).p->uppers = {Record("wood"), Record("ice"), Record("wood")};
        Cell(level, 2, 1).p->uppers = {Record("wood"), Record("ice")};
        Cell(level, 4, 4).p->uppers = {Record("wood")};
        auto crate = std::make_shared<BigBlockConfig>();
        crate->type = "crate";
        crate->coords = {{1, 1}, {2, 1}, {1, 2}, {2, 2}};
        level.bigBlocks.push_back(crate);
        auto other = std::make_shared<BigBlockConfig>();
        other->type = "crate";
        // A single coordinate is enough here: which big block a cell belongs to goes by the
        // recorded coords and not by the catalogue's 2 x 2 size.
        other->coords = {{3, 3}};
        level.bigBlocks.push_back(other);
    });
    Select({{1, 1}, {2, 1}});
    LevelEditor::TerrainSettingManager& panel = Panel();
    EXPECT_EQ(RowsOf(panel.BlockItems()), (std::vector<std::string>{"crate@-5", "wood@-45", "ice@-85"}));
    // Rows are 40 apart and a big block adds 10: 3 * 40 + 10 = 130. The lone wood row further down
    // gives just 40.
    EXPECT_EQ(Height(kContent + "blockList/blockContainer"), 130);
    EXPECT_FALSE(panel.BlockItems()[0]->typeDropdown->Interactable()) << "a big block keeps its type";

    // Retyping the first small row retypes the first small block of every selected cell.
    ASSERT_TRUE(ui.Choose(kBlocks + "TypeItem_1/TypeDropdown", "Ice")) << ui.Why();
    Frames(1);
    // The first wood of (1,1) became ice, making ice, ice, wood; sorting then put the remaining
    // wood in front.
    EXPECT_EQ(Types(1, 1), (std::vector<std::string>{"wood", "ice", "ice"})) << "re-sorted by priority";
    EXPECT_EQ(Types(2, 1), (std::vector<std::string>{"ice", "ice"}));

    Select({{4, 4}, {1, 4}});
    EXPECT_EQ(RowsOf(panel.BlockItems()), (std::vector<std::string>{})) << "(1,4) has fewer blocks";
    ClickCell(4, 4);
    EXPECT_EQ(RowsOf(panel.BlockItems()), (std::vector<std::string>{"wood@-5"}));
    EXPECT_EQ(Height(kContent + "blockList/blockContainer"), 40) << "no extra room without a big block";

    // The two cells lie under different crates, so there is no single big block to show, and
    // neither cell has small blocks to list.
    Select({{2, 2}, {3, 3}});
    EXPECT_TRUE(panel.BlockItems().empty()) << "two big blocks at once";
}

TEST_F(BlocksAndSurfaces, ARetypedRowStaysOnItsRecordWhenTheCellReSortsIt) {
    OpenLevel(3, 3, {}, [](LevelConfig& level) {
        // Two equal records, so a row that kept its position and not its record would end up on
        // the other wood after the sort.
        Cell(level, 1, 1).p->uppers = {Record("wood"), Record("wood")};
    });
    ClickCell(1, 1);
    ASSERT_TRUE(ui.Choose(kBlocks + "TypeItem_0/TypeDropdown", "Ice")) << ui.Why();
    Frames(1);
    // Ice draws above wood, so the cell moved it behind: the list follows, and its row is open.
    EXPECT_EQ(Types(1, 1), (std::vector<std::string>{"wood", "ice"}));
    LevelEditor::TerrainSettingManager& panel = Panel();
    EXPECT_EQ(RowsOf(panel.BlockItems()), (std::vector<std::string>{"wood@-5", "ice@-45"}));
    ASSERT_NE(panel.SelectedBlockItem(), nullptr);
    // Pointer comparison: the open row must hold the record that moved from place 0 to place 1,
    // not one that merely has the same type.
    EXPECT_EQ(panel.SelectedBlockItem()->config(), View(1, 1)->config()->p->uppers[1]);
    EXPECT_EQ(panel.SelectedBlockItem()->index, 1);
    // Ice's three properties are listed, in a container of 3 * 40 + 10 = 130.
    EXPECT_EQ(panel.BlockPropertyItems().size(), 3u);
    EXPECT_EQ(Height(kContent + "blockPropertyList/blockPropertyContainer"), 130);

    // Retyping the open row again changes the ice, not the wood now at its old place.
    ASSERT_TRUE(ui.Choose(kBlocks + "TypeItem_1/TypeDropdown", "Wood")) << ui.Why();
    Frames(1);
    EXPECT_EQ(Types(1, 1), (std::vector<std::string>{"wood", "wood"}));
}

TEST_F(BlocksAndSurfaces, PropertyEditsReachTheBigBlockAndTheFirstBlockOfItsTypeInEachCell) {
    OpenLevel(4, 4, {}, [](LevelConfig& level) {
        // Both ice records start at layer 2, which differs from the catalogue's default of 1. This
        // tells a value read from the record apart from a default, and an edit of the first apart
        // from an edit of both.
        Cell(level, 0, 0).p->uppers = {Record("ice", {{"layer", "2"}}), Record("ice", {{"layer", "2"}})};
        Cell(level, 1, 0).p->uppers = {Record("wood")};
    });
    Select({{0, 0}, {1, 0}});
    // (1,0) has fewer blocks: its wood row; then the ice of (0,0) alone.
    EXPECT_EQ(RowsOf(Panel().BlockItems()), (std::vector<std::string>{"wood@-5"}));
    ClickCell(0, 0);
    Click(kBlocks + "TypeItem_0/EditButton");
    EXPECT_EQ(ui.Text(kBlockProperties + "PropertyItem_Int_0/input/Text"), "2") << "the record's value";
    // The record has no "kind", so the default "b" is shown, under its display name "B".
    EXPECT_EQ(ui.Text(kBlockProperties + "PropertyItem_Enum_1/dropdown/Label"), "B") << "the default";
    ASSERT_TRUE(ui.Type(kBlockProperties + "PropertyItem_Int_0/input", "4")) << ui.Why();
    Frames(1);
    EXPECT_EQ(*View(0, 0)->config()->p->uppers[0]->ps.Find("layer"), "4");
    EXPECT_EQ(*View(0, 0)->config()->p->uppers[1]->ps.Find("layer"), "2") << "only the first of its type";
}

TEST_F(BlocksAndSurfaces, SurfacesListTheLeastLoadedCellAndRetypeOnlySurfaces) {
    OpenLevel(4, 4, {}, [](LevelConfig& level) {
        // (0,0) has two surfaces and (1,0) has one, so the single jelly row comes from (1,0), yet
        // retyping it also changes the first surface of (0,0). The wood in each cell is there to
        // show that surface edits leave the blocks alone.
        Cell(level, 0, 0).p->lowers = {Record("jelly"), Record("moss")};
        Cell(level, 0, 0).p->uppers = {Record("wood")};
        Cell(level, 1, 0).p->lowers = {Record("jelly")};
        Cell(level, 1, 0).p->uppers = {Record("wood")};
    });
    Select({{0, 0}, {1, 0}});
    EXPECT_EQ(RowsOf(Panel().SurfaceItems()), (std::vector<std::string>{"jelly@-5"}));
    // One row gives 40 + 10 = 50: the surface container has the extra 10 without any big block.
    EXPECT_EQ(Height(kContent + "surfaceList/surfaceContainer"), 50);
    ASSERT_TRUE(ui.Choose(kSurfaces + "TypeItem_0/TypeDropdown", "Moss")) << ui.Why();
    Frames(1);
    EXPECT_EQ(Types(0, 0, false), (std::vector<std::string>{"moss", "moss"}));
    EXPECT_EQ(Types(1, 0, false), (std::vector<std::string>{"moss"}));
    EXPECT_EQ(Types(0, 0), (std::vector<std::string>{"wood"}));

    Click(kContent + "AddSurface");
    Pick("jelly");
    EXPECT_EQ(Types(1, 0, false), (std::vector<std::string>{"jelly", "moss"})) << "sorted by priority";
    // Row 0 is the jelly just added, sorted to the front in both cells. Deleting it takes one
    // jelly from each selected cell and leaves the moss records.
    Click(kSurfaces + "TypeItem_0/DeleteButton");
    EXPECT_EQ(Types(0, 0, false), (std::vector<std::string>{"moss", "moss"}));
    EXPECT_EQ(Types(1, 0, false), (std::vector<std::string>{"moss"}));
    Click(kContent + "ClearSurface");
    EXPECT_TRUE(Types(0, 0, false).empty());
    EXPECT_TRUE(Panel().SurfaceItems().empty());
}

TEST_F(BlocksAndSurfaces, RemovingAndClearingTakeBigBlocksAndSmallBlocksOfTheSelection) {
    OpenLevel(4, 4, {}, [](LevelConfig& level) {
        // A small record of type "crate" stands in the cell beside the big crate, so the test can
        // see that deleting the big block's row also removes the small block of the same type.
        Cell(level, 1, 1).p->uppers = {Record("wood"), Record("crate")};
        auto crate = std::make_shared<BigBlockConfig>();
        crate->type = "crate";
        // The big crate reaches beyond the one selected cell; deleting its row removes it whole,
        // (2,1) included.
        crate->coords = {{1, 1}, {2, 1}};
        level.bigBlocks.push_back(crate);
    });
    ClickCell(1, 1);
    EXPECT_EQ(RowsOf(Panel().BlockItems()), (std::vector<std::string>{"crate@-5", "wood@-45", "crate@-85"}));
    Click(kBlocks + "TypeItem_0/DeleteButton");
    EXPECT_TRUE(Level().bigBlocks.empty());
    EXPECT_EQ(Types(1, 1), (std::vector<std::string>{"wood"})) << "and the first small block of its type";

    // Only the wood is left in the cell by now, so this clears a selection that has no big block.
    Click(kContent + "ClearBlock");
    EXPECT_TRUE(Types(1, 1).empty());
    EXPECT_TRUE(Panel().BlockItems().empty());
}

}  // namespace
}  // namespace leveltest

// The board: the grid of cell views and the records attached to them, the rail sprite of every railway cell,
// its platform mark and jump arrows, and the overlay layers, checked on what each view shows.
#include <gtest/gtest.h>

#include "leveleditor/tests/EditorSceneFixture.h"

namespace leveltest {
namespace {

using LevelEditor::LevelEditorManager;

// Opens small levels in the editor scene and checks the cell grid, the records attached to it, the
// rails and the overlay layers. Each scene test writes a level, calls Open() and reads the views
// through the manager. Tests that go on to change the open level must call a refresh before the
// views follow. The choice of rail sprite is also checked on its own, as a table of direction,
// jump source and neighbours.
class Board : public EditorScene {
protected:
    // Returns the names in child order, so comparing the list checks the order in which the views
    // stand as well as which ones exist.
    std::vector<std::string> TerrainChildren() {
        std::vector<std::string> names;
        engine::GameObject* terrain = engine::scene::Find("Editor/Board/Terrain");
        for (size_t i = 0; i < terrain->ChildCount(); ++i)
            names.push_back(terrain->Child(i)->Name());
        return names;
    }
    std::string RailSprite(int x, int y) { return SpriteOf(View(x, y)->terrainIcon.get()); }
};

TEST_F(Board, CellViewsAreMadeColumnByColumnAndPlacedByTheCellSize) {
    WriteLevel(1, 1, 3, 2);
    Open();
    // The name holds x before y, and y runs fastest: both cells of column 0 come before column 1.
    EXPECT_EQ(TerrainChildren(), (std::vector<std::string>{"Terrain_0x0", "Terrain_0x1", "Terrain_1x0",
                                                           "Terrain_1x1", "Terrain_2x0", "Terrain_2x1"}));
    struct Case {
        int x, y;
        engine::Vec2 at;
    };
    // A view stands at the centre of its cell, (x + 0.5) * 96 and likewise for y, so cell (2,1) is
    // at (240,144).
    for (const Case& c : {Case{0, 0, {48, 48}}, Case{2, 1, {240, 144}}, Case{1, 0, {144, 48}}}) {
        auto* rect = engine::ui::RectTransform::Of(View(c.x, c.y)->Owner());
        EXPECT_EQ(rect->AnchoredPosition().x, c.at.x) << c.x << "," << c.y;
        EXPECT_EQ(rect->AnchoredPosition().y, c.at.y) << c.x << "," << c.y;
        EXPECT_EQ(View(c.x, c.y)->coord, (Coord{c.x, c.y}));
    }
    // Each of these layers has the size of the whole board, 3 * 96 by 2 * 96, so positions mean
    // the same in all of them.
    for (const char* layer : {"Terrain", "Covers", "BigBlocks", "Separators", "Bosses"}) {
        auto* rect =
            engine::ui::RectTransform::Of(*engine::scene::Find(std::string("Editor/Board/") + layer));
        EXPECT_EQ(rect->SizeDelta().x, 288) << layer;
        EXPECT_EQ(rect->SizeDelta().y, 192) << layer;
    }
    // Column 3 is just past a board of width 3. A coordinate off the board gives null instead of
    // failing, so callers must test the result.
    EXPECT_EQ(Manager().GetTerrainItemByCoord({3, 0}), nullptr);
    EXPECT_EQ(Manager().GetTerrainItemByCoord({-1, 0}), nullptr);
}

TEST_F(Board, RecordsAttachToTheirCellsAndThoseOutsideOrTwiceAreDropped) {
    LevelConfig level(1, 1, 5, 5);
    Ground(level, 1, 1);
    Ground(level, 4, 4);
    auto first = Ground(level, 2, 0);
    Rail(level, 2, 0, 1);  // a second record for (2,0)
    Rail(level, 3, 1, 0);
    // Row 4 is the last row of this 5x5 board, so the record is kept for now and goes only when
    // the board shrinks.
    Rail(level, 0, 4, 0);
    WriteLevel(level);
    Open();
    EXPECT_TRUE(log.Contains("cell (2,0): duplicate record dropped"));
    EXPECT_EQ(Level().gts.size(), 3u);
    // Three rails were written, but the one at (2,0) is gone because a ground record already holds
    // that cell.
    EXPECT_EQ(Level().rts.size(), 2u);
    EXPECT_TRUE(View(1, 1)->isActive());
    EXPECT_FALSE(View(1, 2)->isActive());
    EXPECT_EQ(View(2, 0)->config()->type.value_or(""), "ground") << "the first record of a cell wins";

    // Shrinking the board drops what lies outside it.
    Level().w = 3;
    Level().h = 3;
    // With w and h at 3 the valid coordinates are 0 to 2, so (4,4), (3,1) and (0,4) go. The
    // refresh removes them from the level's own lists, not just from the view, so growing the
    // board again would not bring them back.
    Manager().Refresh();
    std::vector<std::string> left;
    for (const auto& r : Level().gts)
        left.push_back(r->c.ToString());
    for (const auto& r : Level().rts)
        left.push_back(r->c.ToString());
    EXPECT_EQ(left, (std::vector<std::string>{"(1,1)", "(2,0)"}));
    EXPECT_EQ(TerrainChildren().size(), 9u);
}

TEST(RailSprite, FollowsTheDirectionTheNeighboursAndTheJumpSource) {
    using N = LevelEditorManager::RailNeighbours;
    struct Case {
        int d;
        std::optional<int> landing;
        N n;
        const char* sprite;
    };
    const std::optional<int> none;
    // A neighbour counts only if its direction leads into this cell: 2, 1, 4 and 3 for the four
    // places in N, in that order. One with the cell's own direction gives the straight sprite even
    // when another would bend the rail, as in the first case. A landing stands in for such a
    // neighbour: direction 3 with source direction 1 gives Top_Left, the same as a 1 in the second
    // place.
    const Case cases[] = {
        {1, none, {none, 1, 4, none}, "Top"},  // a later test replaces an earlier match
        {1, none, {none, none, 4, none}, "Bottom_Left"},
        {1, none, {none, none, none, 3}, "Bottom_Right"},
        {1, none, {none, none, none, none}, "Top"},
        {2, none, {none, none, 4, none}, "Top_Left"},
        {2, none, {none, none, none, 3}, "Top_Right"},
        {2, none, {2, none, none, 3}, "Bottom"},
        {3, none, {2, none, none, none}, "Bottom_Left"},
        {3, none, {none, 1, none, none}, "Top_Left"},
        {3, none, {2, none, none, 3}, "Right"},
        {4, none, {2, none, none, none}, "Bottom_Right"},
        {4, none, {none, 1, none, none}, "Top_Right"},
        {4, none, {none, 1, 4, none}, "Left"},
        {1, none, {1, 2, 3, 4}, "Top"},             // neighbours pointing elsewhere do not bend the rail
        {3, 1, {2, none, none, none}, "Top_Left"},  // a landing skips the neighbour tests
        {3, 3, {}, "Right"},
        {3, 4, {}, "Right"},
        {3, 2, {}, "Bottom_Left"},
        {1, 3, {}, "Bottom_Right"},
        {1, 4, {}, "Bottom_Left"},
        {2, 3, {}, "Top_Right"},
        {2, 4, {}, "Top_Left"},
        {4, 1, {}, "Top_Right"},
        {4, 2, {}, "Bottom_Right"},
        {1, 0, {}, "Bottom_Null"},
        {9, none, {}, "9"},
        {5, none, {}, "TopRight"},
    };
    // The -1 serves only the failure message, where it marks a case without a jump source; the
    // call itself receives the empty optional.
    for (const Case& c : cases)
        EXPECT_EQ(LevelEditorManager::RailSpriteName(c.d, c.landing, c.n),
                  std::string("tex_terrain_railway_") + c.sprite)
            << "d " << c.d << " landing " << c.landing.value_or(-1);
}

TEST_F(Board, RailwayCellsShowTheirRailPlatformAndJumpArrows) {
    LevelConfig level(1, 1, 4, 4);
    Rail(level, 1, 1, 1);  // right neighbour dir 4, below dir 1: straight
    Rail(level, 2, 1, 4);
    Rail(level, 1, 0, 1);
    Rail(level, 0, 3, 1);  // right neighbour dir 4 with a jump of its own: does not count
    auto source = Rail(level, 1, 3, 1);
    auto landing = Rail(level, 3, 3, 3);
    // A jump is stored on both ends: rt on the source names the landing, and rts on the landing
    // names the source. The colours are separate too, tc for the source's arrow and tsc for the
    // landing's.
    source->rt = {3, 3};
    source->tc = "red";
    landing->rts = {1, 3};
    landing->tsc = "green";  // not a colour of the catalogue
    auto still = Rail(level, 3, 0, 0);
    still->tex = "tex_kept";
    still->CreatePlatform();
    Ground(level, 0, 0);
    WriteLevel(level);
    Open();

    EXPECT_EQ(RailSprite(1, 1), "tex_terrain_railway_Top");
    EXPECT_EQ(RailSprite(1, 0), "tex_terrain_railway_Top");
    EXPECT_EQ(RailSprite(0, 3), "tex_terrain_railway_Top");
    // The bend comes from the direction of the jump's source, found through rts, and not from the
    // cells next to (3,3).
    EXPECT_EQ(RailSprite(3, 3), "tex_terrain_railway_Top_Left") << "landing of a dir 1 source";
    ASSERT_NE(Manager().GetTerrainItemByCoord({1, 1})->railway(), nullptr);
    // Drawing a rail also writes the sprite name into its record, so opening a level changes its
    // data. A rail with direction 0 is the exception below.
    EXPECT_EQ(View(1, 1)->railway()->tex.value_or(""), "tex_terrain_railway_Top") << "stored for the game";
    EXPECT_EQ(View(3, 0)->railway()->tex.value_or(""), "tex_kept") << "dir 0 keeps its tex";
    EXPECT_FALSE(Shown(View(0, 0)->terrainIcon.get()));

    EXPECT_TRUE(Shown(View(3, 0)->platformIcon.get()));
    EXPECT_FALSE(Shown(View(1, 1)->platformIcon.get()));
    EXPECT_FALSE(Shown(View(0, 0)->platformIcon.get()));

    RailwayTransportSetting* from = View(1, 3)->transport.get();
    EXPECT_TRUE(from->Owner().ActiveSelf());
    // The source has direction 1, so its arrow is the top one, and the opposite arrow stays
    // hidden.
    EXPECT_TRUE(Shown(from->top.get()));
    EXPECT_FALSE(Shown(from->bottom.get()));
    EXPECT_EQ(from->top->color, (engine::Color{1, 0, 0, 1}));
    RailwayTransportSetting* to = View(3, 3)->transport.get();
    EXPECT_TRUE(Shown(to->bottom.get()))
        << "landing dir 3 from a dir 1 source: the arrow on the mirrored side";
    EXPECT_FALSE(Shown(to->top.get()));
    EXPECT_EQ(to->bottom->color, engine::Color::White()) << "an unknown colour leaves the arrow white";
    EXPECT_TRUE(log.Contains("rail jump colour green not found"));
    // On a cell that is no railway the whole arrow object is off, so its arrows need no check of
    // their own.
    EXPECT_FALSE(View(0, 0)->transport->Owner().ActiveSelf());
}

TEST_F(Board, AJumpLandingWhoseSourceIsNoRailwayCellIsDrawnAsNoLanding) {
    LevelConfig level(1, 1, 3, 3);
    auto landing = Rail(level, 1, 1, 1);
    landing->rts = {0, 0};  // a ground cell
    Ground(level, 0, 0);
    Rail(level, 2, 1, 4);
    WriteLevel(level);
    Open();
    // With direction 1 and a right neighbour of direction 4 the rail bends to Bottom_Left. A valid
    // landing would have skipped that neighbour.
    EXPECT_EQ(RailSprite(1, 1), "tex_terrain_railway_Bottom_Left") << "the neighbour tests ran";
    EXPECT_TRUE(log.Contains("cell (1,1): rail jump source (0,0) is not a railway cell"));
    // Without a source direction there is no side to put an arrow on, so none is shown.
    EXPECT_FALSE(Shown(View(1, 1)->transport->top.get()));
    EXPECT_FALSE(Shown(View(1, 1)->transport->bottom.get()));
}

TEST_F(Board, OverlayLayersHoldOneViewPerRecord) {
    LevelConfig level(1, 1, 4, 4);
    auto block = std::make_shared<BigBlockConfig>();
    block->type = "wood#2";
    block->coords = {{1, 1}, {2, 1}, {1, 2}, {2, 2}};
    level.bigBlocks.push_back(block);
    auto cover = std::make_shared<CoverConfig>();
    cover->type = "ice";
    cover->coords = {{1, 1}, {2, 1}};
    cover->sizeX = 2;
    cover->sizeY = 1;
    cover->rotation = 90;
    // The same record stands in the list twice and still gets two views, since views are made per
    // list entry and not per distinct cover.
    level.covers = {cover, cover};
    auto separator = std::make_shared<SeparatorConfig>();
    separator->id = 1;
    // Cell (2,4) lies outside this 4x4 board. A separator on the outer edge is still kept and gets
    // its view.
    separator->adjoinCoord = {Coord{2, 3}, Coord{2, 4}};
    level.separators.push_back(separator);
    Ground(level, 1, 1);
    WriteLevel(level);
    Open();
    EXPECT_EQ(Manager().BigBlockItems().size(), 1u);
    EXPECT_EQ(Manager().CoverItems().size(), 2u);
    EXPECT_EQ(Manager().SeparatorItems().size(), 1u);
    EXPECT_EQ(Manager().BossItems().size(), 0u);
    EXPECT_EQ(engine::scene::Find("Editor/Board/Covers")->ChildCount(), 2u);
    EXPECT_TRUE(Shown(View(1, 1)->coverColorTip.get())) << "covers tint their cells after the rebuild";

    Level().covers.clear();
    // Refreshing the covers alone must empty the layer and also take the tint off cells that are
    // no longer covered, without a rebuild of the whole board.
    Manager().RefreshCover();
    EXPECT_EQ(engine::scene::Find("Editor/Board/Covers")->ChildCount(), 0u);
    EXPECT_FALSE(Shown(View(1, 1)->coverColorTip.get()));
}

}  // namespace
}  // namespace leveltest

// The overlay views of multi-cell blocks, covers, bosses and separators: which sprite each shows, its size
// and where it stands on the board, and what a record that cannot be drawn shows.
#include <gtest/gtest.h>

#include "leveleditor/tests/EditorSceneFixture.h"

namespace leveltest {
namespace {

// Builds levels with overlay records, opens them in the editor scene and compares what each
// overlay view shows with numbers worked out from cells of 96 units. A test fills a LevelConfig,
// writes it, calls Open() and then reads the views by their position in the layer. Of() condenses
// a view into one plain record and Expect() compares it, so the tests hold only expected values.
// Cover schemes are checked directly on CoverItem, with no scene.
struct Placed {
    std::string sprite;
    bool shown;
    engine::Vec2 size, at;
    float angle;
};

class Overlays : public EditorScene {
protected:
    // What the view at position i of a layer shows.
    static Placed Of(const std::vector<engine::Ref<engine::GameObject>>& views, size_t i) {
        // at() throws when the layer has fewer views than expected, so a missing view fails the
        // test instead of reading past the end.
        engine::GameObject* view = views.at(i).get();
        engine::GameObject* image = view->Find("image");
        Placed p;
        p.sprite = SpriteOf(image->GetComponent<engine::ui::Image>());
        p.shown = image->ActiveSelf();
        // The size comes from the image child, but position and angle come from the view that
        // holds it. The size is therefore the one before the view is turned.
        p.size = engine::ui::RectTransform::Of(*image)->SizeDelta();
        p.at = engine::ui::RectTransform::Of(*view)->AnchoredPosition();
        p.angle = view->GetTransform().LocalEulerAngles().z;
        return p;
    }
    static void Expect(const Placed& p, const char* sprite, engine::Vec2 size, engine::Vec2 at,
                       float angle = 0) {
        EXPECT_TRUE(p.shown) << sprite;
        EXPECT_EQ(p.sprite, sprite);
        EXPECT_EQ(p.size, size) << sprite;
        EXPECT_EQ(p.at, at) << sprite;
        // The angle gets a tolerance because it is read back from the transform as a float; sizes
        // and positions are compared exactly.
        EXPECT_NEAR(p.angle, angle, 1e-3) << sprite;
    }
};

TEST_F(Overlays, BlocksCoversAndBossesStretchOverTheirCells) {
    LevelConfig level(1, 1, 5, 5);
    auto block = std::make_shared<BigBlockConfig>();
    // The part from # on does not reach the sprite name: "wood#2" shows tex_big_block_wood.
    block->type = "wood#2";
    // Cells 1 to 2 on both axes span 96 to 288, which gives a size of 192 by 192 around the centre
    // (192,192).
    block->coords = {{1, 1}, {2, 1}, {1, 2}, {2, 2}};
    auto plain = std::make_shared<BigBlockConfig>();
    plain->type = "stone";
    plain->coords = {{3, 0}, {3, 1}};
    level.bigBlocks = {block, plain};
    auto turned = std::make_shared<CoverConfig>();
    turned->type = "ice";
    turned->coords = {{1, 1}, {2, 1}};
    turned->sizeX = 2;
    turned->sizeY = 1;
    // A quarter turn swaps the sides of the image: 2x1 cells would be 192x96, so the image is
    // 96x192 and the turned view again covers the two cells. The centre is that of the cells,
    // (192,144).
    turned->rotation = 90;
    auto wide = std::make_shared<CoverConfig>();
    wide->type = "moss";
    // Three cells hold two possible 2x1 blocks. The view takes the first, (0,0) and (1,0), so it
    // is 192 wide with its centre at (96,48), not stretched over all three.
    wide->coords = {{0, 0}, {1, 0}, {2, 0}};
    wide->sizeX = 2;
    wide->sizeY = 1;
    level.covers = {turned, wide};
    auto lib = std::make_shared<BossLibObjectConfig>();
    lib->id = 3;
    lib->type = "ogre";
    auto again = std::make_shared<BossLibObjectConfig>();
    // Two library entries share id 3. The boss shows the dragon, so the later entry wins.
    again->id = 3;
    again->type = "dragon";
    level.bossInfoConfig->bossLib = {lib, again};
    auto boss = std::make_shared<BossObjectConfig>();
    boss->libId = 3;
    // Three columns by two rows give 288x192 around (144,96).
    boss->coords = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}};
    level.bossInfoConfig->bossList = {boss};
    WriteLevel(level);
    Open();

    Expect(Of(Manager().BigBlockItems(), 0), "tex_big_block_wood", {192, 192}, {192, 192});
    Expect(Of(Manager().BigBlockItems(), 1), "tex_big_block_stone", {96, 192}, {336, 96});
    Expect(Of(Manager().CoverItems(), 0), "tex_cover_ice", {96, 192}, {192, 144}, 90);
    Expect(Of(Manager().CoverItems(), 1), "tex_cover_moss", {192, 96}, {96, 48});
    Expect(Of(Manager().BossItems(), 0), "tex_boss_dragon", {288, 192}, {144, 96});
}

TEST(CoverSchemes, AreTheFullBlocksInTheOrderOfTheirFirstCells) {
    struct Case {
        std::vector<Coord> coords;
        int sx, sy;
        std::vector<std::vector<Coord>> schemes;
    };
    // Each cell of the cover is tried as the lowest corner of a block, and only blocks whose cells
    // all belong to the cover count. Blocks may overlap, as (1,0) does in the second case. A cell
    // listed twice gives its block twice, while a gap or a side of 0 gives none.
    const Case cases[] = {
        {{{1, 1}, {2, 1}}, 2, 1, {{{1, 1}, {2, 1}}}},
        {{{0, 0}, {1, 0}, {2, 0}}, 2, 1, {{{0, 0}, {1, 0}}, {{1, 0}, {2, 0}}}},
        {{{0, 0}, {1, 0}, {0, 1}, {1, 1}}, 2, 2, {{{0, 0}, {0, 1}, {1, 0}, {1, 1}}}},  // column by column
        {{{0, 0}, {0, 0}}, 1, 1, {{{0, 0}}, {{0, 0}}}},
        {{{0, 0}, {2, 0}}, 2, 1, {}},
        {{{0, 0}}, 0, 1, {}},
    };
    for (const Case& c : cases) {
        CoverConfig cover;
        cover.coords = c.coords;
        cover.sizeX = c.sx;
        cover.sizeY = c.sy;
        // The comparison covers order as well as content, so a change in the order of cells or
        // blocks fails here.
        EXPECT_EQ(CoverItem::GetAllScheme(cover), c.schemes)
            << c.coords.size() << " cells " << c.sx << "x" << c.sy;
    }
}

TEST_F(Overlays, RecordsThatCannotBeDrawnHideTheirImageAndSayWhy) {
    LevelConfig level(1, 1, 4, 4);
    auto block = std::make_shared<BigBlockConfig>();
    block->type = "wood";
    level.bigBlocks = {block};
    auto cover = std::make_shared<CoverConfig>();
    cover->type = "ice";
    // One cell cannot fill a 2x1 block, so there is no scheme to draw.
    cover->coords = {{0, 0}};
    cover->sizeX = 2;
    cover->sizeY = 1;
    level.covers = {cover};
    auto lost = std::make_shared<BossObjectConfig>();
    lost->libId = 9;
    lost->coords = {{0, 0}};
    // This boss has a valid library entry but no cells, so it fails for another reason than the
    // one before it, whose id 9 is not in the library.
    auto empty = std::make_shared<BossObjectConfig>();
    empty->libId = 1;
    auto lib = std::make_shared<BossLibObjectConfig>();
    lib->id = 1;
    lib->type = "ogre";
    level.bossInfoConfig->bossLib = {lib};
    level.bossInfoConfig->bossList = {lost, empty};
    auto separator = std::make_shared<SeparatorConfig>();
    separator->id = 5;
    level.separators = {separator};
    WriteLevel(level);
    Open();
    // A record that fails still gets its view. The positions in the layer stay in step with the
    // level's lists, and only the image is hidden.
    EXPECT_FALSE(Of(Manager().BigBlockItems(), 0).shown);
    EXPECT_FALSE(Of(Manager().CoverItems(), 0).shown);
    EXPECT_FALSE(Of(Manager().BossItems(), 0).shown);
    EXPECT_FALSE(Of(Manager().BossItems(), 1).shown);
    // The separator is checked by its sprite alone, not by whether its image is shown.
    EXPECT_EQ(Of(Manager().SeparatorItems(), 0).sprite, "");
    for (const char* message : {"big block 0: no cells", "cover 0: no full 2x1 block",
                                "No find Id in bosslib:9", "boss 1: no cells", "separator 0: no template 5"})
        EXPECT_TRUE(log.Contains(message)) << message;
}

TEST_F(Overlays, ASeparatorStandsOnTheEdgeBetweenItsCellsAtItsSpritesSize) {
    WriteCatalogue("separator_object_config.json",
                   R"([{"id": 1, "type": "wall", "rotation": 0, "resource": "sep_wall"},
                       {"id": 2, "type": "fence", "rotation": 90, "resource": "sep_fence"}])");
    LevelConfig level(1, 1, 5, 5);
    auto top = std::make_shared<SeparatorConfig>();
    top->id = 1;
    // The view stands midway between the two cell centres, (240,336) and (240,432), which is
    // (240,384).
    top->adjoinCoord = {Coord{2, 3}, Coord{2, 4}};
    auto right = std::make_shared<SeparatorConfig>();
    right->id = 2;
    // The record and its template both say 90 and the view is expected at 90, so the two angles
    // are not added up.
    right->rotation = 90;
    right->adjoinCoord = {Coord{1, 1}, Coord{2, 1}};
    level.separators = {top, right};
    WriteLevel(level);
    Open();
    Expect(Of(Manager().SeparatorItems(), 0), "sep_wall", {40, 8}, {240, 384});
    // The size stays 40x8 after the turn, because it is the sprite's own size and is not fitted to
    // cells as a cover's is. The centres (144,144) and (240,144) give (192,144).
    Expect(Of(Manager().SeparatorItems(), 1), "sep_fence", {40, 8}, {192, 144}, 90);
}

}  // namespace
}  // namespace leveltest

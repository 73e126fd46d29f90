// The board's cell view: switching cells on and off and changing their terrain type (with the pairings of
// teleports and rail jumps kept two-sided), and what it draws of a cell: chip, step count, blocks, surfaces,
// buffs, containers, gravity, flags, marks and cover tint, checked by the sprite names the images show.
#include <gtest/gtest.h>

#include "leveleditor/MatchUtils.h"
#include "leveleditor/tests/EditorSceneFixture.h"

namespace leveltest {
namespace {

// Builds one entry for a cell's block or surface list, or for a chip's buff or container list.
// Every call makes a new record, so no two lists share one by accident.
std::shared_ptr<CustomDataConfig> Typed(const std::string& type, PropMap ps = {}) {
    auto r = std::make_shared<CustomDataConfig>();
    r->type = type;
    r->ps = std::move(ps);
    return r;
}

// The id belongs to the chip object itself, while type and properties go into its nested config,
// which the new object already has.
std::shared_ptr<ChipObjectConfig> Chip(int id, const std::string& type, PropMap ps = {}) {
    auto chip = std::make_shared<ChipObjectConfig>();
    chip->id = id;
    chip->config->type = type;
    chip->config->ps = std::move(ps);
    return chip;
}

// A test builds a level in memory with FourByFour and On, writes it and opens the editor, then
// works on the view of one cell. After Open the checks read Level() or the view's config(), not
// the local records that served as input.
class CellView : public EditorScene {
protected:
    void SetUp() override {
        EditorScene::SetUp();
        WriteCatalogue("chip_info_config.xml",
                       "<list><chip name=\"Empty\"/><chip name=\"simple\" main_property=\"color\""
                       " child_property=\"shape\"/><chip name=\"plain\" main_property=\"\"/>"
                       "<chip name=\"step_number_can\"/></list>");
        // The main and child properties named here become part of the sprite name. Their order in
        // the name does not follow that split: ice with layer 2 and kind a gives
        // ice_kind_a_layer_2, with the child property first.
        WriteCatalogue("block_info_config.xml",
                       "<list><b name=\"ice\" main_property=\"layer\" child_property=\"kind\"/>"
                       "<b name=\"wood\"/><b name=\"stone\"/></list>");
        WriteCatalogue("surface_info_config.xml", "<list><s name=\"jelly\" main_property=\"level\"/></list>");
        WriteCatalogue("chip_child_info_config.xml", "<list><c name=\"chain\"/></list>");
        WriteCatalogue("chip_container_info_config.xml",
                       "<list><c name=\"cage\" main_property=\"hp\"/></list>");
        // ice is to lie above wood and stone, which tie at 1 and so test that the sort keeps their
        // order. A type that is not listed counts as 0 and goes to the bottom.
        WriteCatalogue("block_display_priority_config.json", R"({"ice": 2, "wood": 1, "stone": 1})");
        WriteCatalogue("surface_display_priority_config.json", R"({"jelly": 1})");
        WriteCatalogue("chip_child_display_priority_config.json", R"({"chain": 1})");
        WriteCatalogue("chip_container_display_priority_config.json", R"({"cage": 1})");
    }

    // A 4 x 4 level with chip objects 0 "Empty", 1 "simple" (colour 2, shape 1), 2 a step can of 7 steps, 3 a
    // step can without steps, 4 "plain"; cell (1,1) on with the given platform, chip and flags.
    LevelConfig FourByFour() {
        LevelConfig level(1, 1, 4, 4);
        // The whole chip list is assigned, so object 0 appears once. Object 3 lacks
        // const_step_count to reach the fallback of 1, and the x of object 4 must stay out of its
        // sprite name because "plain" names no main property.
        level.chips = {Chip(0, "Empty"), Chip(1, "simple", {{"color", "2"}, {"shape", "1"}}),
                       Chip(2, "step_number_can", {{"const_step_count", "7"}}), Chip(3, "step_number_can"),
                       Chip(4, "plain", {{"x", "1"}})};
        // The buff and the container sit on the chip object, so a cell showing chip 1 draws both
        // although its own platform lists neither.
        level.chips[1]->config->attachs = {Typed("chain")};
        level.chips[1]->config->containers = {Typed("cage", {{"hp", "3"}})};
        return level;
    }
    // Adds the record to the level and returns the same pointer, so a test can go on filling it
    // until WriteLevel. It does not look for an existing record at (x, y), so one call per cell is
    // expected.
    std::shared_ptr<GroundTerrainConfig> On(LevelConfig& level, int x, int y) {
        auto r = std::make_shared<GroundTerrainConfig>();
        r->type = "ground";
        r->c = {x, y};
        level.gts.push_back(r);
        return r;
    }
    // Lists the drawn layers as "name=sprite" in child order, which is also the drawing order: a
    // later child covers an earlier one. A child without a sprite ends in a bare "=".
    static std::vector<std::string> Children(engine::ui::RectTransform* container) {
        std::vector<std::string> out;
        for (size_t i = 0; i < container->Owner().ChildCount(); ++i) {
            engine::GameObject* c = container->Owner().Child(i);
            out.push_back(c->Name() + "=" + SpriteOf(c->GetComponent<engine::ui::Image>()));
        }
        return out;
    }
};

TEST_F(CellView, SwitchingOnMakesOneGroundRecordAndSwitchingOffDropsIt) {
    WriteLevel(FourByFour());
    Open();
    TerrainItem* cell = View(2, 3);
    cell->isActive(true);
    // The repeated call must find the record that is already there; appending another would leave
    // two records for one cell.
    cell->isActive(true);
    ASSERT_EQ(Level().gts.size(), 1u);
    EXPECT_EQ(Level().gts[0]->c, (Coord{2, 3}));
    EXPECT_EQ(Level().gts[0]->type.value_or(""), "ground");
    EXPECT_TRUE(cell->content->ActiveSelf());
    cell->isActive(false);
    EXPECT_TRUE(Level().gts.empty());
    // A cell that is off has no record, so code that uses config() has to allow for null.
    EXPECT_EQ(cell->config(), nullptr);
    EXPECT_FALSE(cell->content->ActiveSelf());
    // Switching off a cell that is already off must cope with the missing record and change
    // nothing.
    cell->isActive(false);
    EXPECT_TRUE(Level().gts.empty());
}

TEST_F(CellView, ResetConfigChangesTheTerrainTypeAndTheRecordKind) {
    LevelConfig level = FourByFour();
    auto ground = On(level, 1, 1);
    // The chip and the block are put there to be lost: the view shows the chip before the change,
    // and neither may still be drawn after it.
    ground->p->chip = 1;
    ground->p->uppers = {Typed("wood")};
    WriteLevel(level);
    Open();
    TerrainItem* cell = View(1, 1);
    EXPECT_TRUE(Shown(cell->ChipIcon.get()));
    // Ground and railway records live in separate lists, so the change removes the record from gts
    // and puts a new one with the same coordinate into rts. The new record has no platform, and
    // the drawing and GetChipType must cope with a null p.
    cell->ResetConfig("railway");
    EXPECT_TRUE(Level().gts.empty());
    ASSERT_EQ(Level().rts.size(), 1u);
    EXPECT_EQ(Level().rts[0]->c, (Coord{1, 1}));
    EXPECT_EQ(Level().rts[0]->p, nullptr);
    EXPECT_FALSE(Shown(cell->ChipIcon.get()));
    EXPECT_TRUE(Children(cell->blockContainer.get()).empty());
    EXPECT_EQ(cell->GetChipType(), "");

    // Neither an empty nor an unknown type may touch the record. Both are tried before the count
    // is checked, so a loss through either would show.
    cell->ResetConfig("");
    cell->ResetConfig("lava");
    EXPECT_TRUE(log.Contains("cell (1,1): no terrain type lava"));
    EXPECT_EQ(Level().rts.size(), 1u);
    cell->ResetConfig("ground");
    EXPECT_TRUE(Level().rts.empty());
    EXPECT_EQ(Level().gts.size(), 1u);
}

// The platform's step_count follows the chip: a step can brings its own count, a chip of another
// type removes it, and a count that is already there wins when one can replaces another.
TEST_F(CellView, TheChipShowsItsSpriteAndAStepCanItsSteps) {
    LevelConfig level = FourByFour();
    On(level, 1, 1);
    WriteLevel(level);
    Open();
    TerrainItem* cell = View(1, 1);
    // Taken from the opened level and held by reference, so what SetChip writes to the platform
    // can be read back after each case.
    PlatformConfig& platform = *cell->config()->p;
    struct Case {
        int chip;
        bool shown;
        const char* sprite;
        const char* steps;  // the platform's step_count, "-" when absent
    };
    // The order matters: the can writes a count of 7, and the next case, "plain", proves that it
    // is removed again. Ids 0 and 99 both end with a hidden icon.
    const Case cases[] = {{1, true, "tex_chip_simple_color_2_shape_1", "-"},
                          {2, true, "tex_chip_step_number_can", "7"},
                          {4, true, "tex_chip_plain", "-"},
                          {0, false, "", "-"},
                          {99, false, "", "-"}};  // unknown: chip object 0
    for (const Case& c : cases) {
        cell->SetChip(c.chip);
        EXPECT_EQ(Shown(cell->ChipIcon.get()), c.shown) << c.chip;
        if (c.shown) {
            EXPECT_EQ(SpriteOf(cell->ChipIcon.get()), c.sprite) << c.chip;
        }
        const std::string* steps = platform.ps.Find("step_count");
        EXPECT_EQ(steps ? *steps : "-", c.steps) << c.chip;
        EXPECT_EQ(cell->StepNumberText->Owner().ActiveSelf(), std::string(c.steps) != "-") << c.chip;
    }
    // The last case left no count, so the can starts again from its own 7. Setting 12 then
    // overrides that number for this cell.
    cell->SetChip(2);
    EXPECT_EQ(cell->StepNumberText->GetText(), "7");
    cell->stepCount(12);
    EXPECT_EQ(cell->stepCount(), 12);
    EXPECT_EQ(*platform.ps.Find("step_count"), "12");

    cell->SetChip(3);  // a step can without its own count
    EXPECT_EQ(*platform.ps.Find("step_count"), "12") << "a count already there stays";
    // With the count erased, the update has to derive it anew. Chip object 3 has no
    // const_step_count, so 1 is stored and the log says why.
    platform.ps.Erase(std::string("step_count"));
    cell->OnChipUpdate();
    EXPECT_EQ(*platform.ps.Find("step_count"), "1");
    EXPECT_TRUE(log.Contains("chip step_number_can: no integer const_step_count, 1 used"));

    // Reading falls back to 1 but leaves the text alone, so looking at a cell does not alter the
    // level.
    platform.ps.Set(std::string("step_count"), std::string("x"));
    EXPECT_EQ(cell->stepCount(), 1);
    EXPECT_EQ(*platform.ps.Find("step_count"), "x") << "an unreadable count is not rewritten";
    EXPECT_EQ(View(0, 0)->stepCount(), 1) << "no record";
}

TEST_F(CellView, LayersAreSortedStablyByPriorityAndNamedFromTheCatalogue) {
    LevelConfig level = FourByFour();
    auto cell = On(level, 1, 1);
    cell->p->chip = 1;
    // The priorities in this order are 2, 1, 0 and 1, so the sorted result is unknown, stone,
    // wood, ice. An unstable sort could swap stone and wood.
    cell->p->uppers = {Typed("ice", {{"layer", "2"}, {"kind", "a"}}), Typed("stone"), Typed("unknown"),
                       Typed("wood")};
    cell->p->lowers = {Typed("jelly", {{"level", "1"}})};
    WriteLevel(level);
    Open();
    TerrainItem* view = View(1, 1);
    // unknown counts as priority 0; stone and wood (1) keep their order; ice (2) on top.
    EXPECT_EQ(Children(view->blockContainer.get()),
              (std::vector<std::string>{"GameObject=", "stone=tex_block_stone", "wood=tex_block_wood",
                                        "ice_kind_a_layer_2=tex_block_ice_kind_a_layer_2"}));
    // Sorting works on the level's own list and not on a copy for drawing, so opening a level can
    // change the order of its blocks.
    std::vector<std::string> order;
    for (const auto& u : Level().gts[0]->p->uppers)
        order.push_back(u->type.value_or(""));
    EXPECT_EQ(order, (std::vector<std::string>{"unknown", "stone", "wood", "ice"}))
        << "the record is sorted too";
    EXPECT_EQ(Children(view->surfaceContainer.get()),
              (std::vector<std::string>{"jelly_level_1=tex_surface_jelly_level_1"}));
    EXPECT_EQ(Children(view->chipChildContainer.get()), (std::vector<std::string>{"chain=tex_buff_chain"}));
    EXPECT_EQ(Children(view->containerContainer.get()),
              (std::vector<std::string>{"cage_hp_3=tex_container_cage_hp_3"}));
    // Child 1 is the stone layer. Anchors at (0,0) and (1,1) stretch it over the whole container,
    // so it follows the cell's size.
    auto* fill = engine::ui::RectTransform::Of(*view->blockContainer->Owner().Child(1));
    EXPECT_EQ(fill->AnchorMin(), (engine::Vec2{0, 0}));
    EXPECT_EQ(fill->AnchorMax(), (engine::Vec2{1, 1}));

    // ice is last after the sort, so it is the one removed. Changing the record does not redraw by
    // itself; OnBlockUpdate has to replace the four old children, and adding to them would give
    // seven.
    view->config()->p->uppers.pop_back();
    view->OnBlockUpdate();
    EXPECT_EQ(Children(view->blockContainer.get()).size(), 3u);
}

TEST_F(CellView, FlagsGravityAndMarksFollowTheRecord) {
    LevelConfig level = FourByFour();
    auto record = On(level, 1, 1);
    // A flag is the presence of its key in ps, whatever the value. The setters follow the same
    // rule: switching on stores the key with an empty value and switching off erases it.
    record->ps.Set(std::string("ladybird"), std::string("x"));
    record->g = 3;
    record->gls = {5};
    WriteLevel(level);
    Open();
    TerrainItem* cell = View(1, 1);
    EXPECT_TRUE(cell->isLadybirdReceivingPoint()) << "a flag with a value reads as on";
    EXPECT_TRUE(Shown(cell->LadybirdIcom.get()));
    EXPECT_FALSE(Shown(cell->PuddingIcon.get()));
    EXPECT_TRUE(Shown(cell->GeneratorIcon.get()));
    EXPECT_EQ(SpriteOf(cell->GravityIcon.get()), "GravityRight");

    cell->isPuddingReceivingPoint(true);
    cell->isBanPropGeneOnLeveStart(true);
    EXPECT_EQ(*cell->config()->ps.Find("pudding"), "");
    EXPECT_TRUE(cell->config()->ps.Contains(std::string("banPropGeneOnLevelStart")));
    EXPECT_TRUE(Shown(cell->BanPropGeneOnLeveStartIcon.get()));
    cell->isPuddingReceivingPoint(false);
    EXPECT_FALSE(cell->config()->ps.Contains(std::string("pudding")));
    EXPECT_FALSE(Shown(cell->PuddingIcon.get()));

    struct Gravity {
        const char* text;
        const char* sprite;
    };
    // 0 and 7 are not among the four directions 1, 2, 3 and 4, yet they still have to leave a
    // defined sprite. The loop ends on 2 because the table below reads that value back.
    for (const Gravity& g :
         {Gravity{"1", "GravityTop"}, Gravity{"0", "GravityTop"}, Gravity{"4", "GravityLeft"},
          Gravity{"7", "GravityLeft"}, Gravity{"2", "GravityBottom"}}) {
        cell->gravityDirection(g.text);
        EXPECT_EQ(SpriteOf(cell->GravityIcon.get()), g.sprite) << g.text;
    }

    struct Read {
        const char* name;
        const char* value;
    };
    // Values come back as text: flags as "true" or "false", coordinates as "(x,y)", and an unset
    // teleport end as "(-1,-1)". The names are those of the view's properties, so the record's own
    // field name "g" finds nothing.
    for (const Read& r : {Read{"isActive", "true"}, Read{"gravityDirection", "2"}, Read{"chipId", "0"},
                          Read{"isLadybirdReceivingPoint", "true"}, Read{"isSetGlassWindow", "false"},
                          Read{"coord", "(1,1)"}, Read{"teleportEnd", "(-1,-1)"}})
        EXPECT_EQ(cell->ReadByName(r.name).value_or("?"), r.value) << r.name;
    EXPECT_FALSE(cell->ReadByName("g").has_value());

    // A coordinate counts as set when neither part is negative. The half-negative one is stored as
    // given but draws no icon, while a valid start alone is enough to show it.
    cell->teleportEnd({-1, 5});
    EXPECT_FALSE(Shown(cell->TeleportIcon.get())) << "(-1,5) counts as unset";
    EXPECT_EQ(cell->config()->t, (Coord{-1, 5}));
    cell->teleportStart({2, 2});
    EXPECT_TRUE(Shown(cell->TeleportIcon.get()));

    // A selected cell moves to the end of its parent's children, so that its frame is drawn over
    // the neighbouring cells.
    cell->Selected();
    EXPECT_EQ(cell->Owner().SiblingIndex(), static_cast<int>(cell->Owner().Parent()->ChildCount()) - 1);
    EXPECT_TRUE(cell->selectedIcon->ActiveSelf());
    cell->CancelSelected();
    EXPECT_FALSE(cell->selectedIcon->ActiveSelf());
    cell->ShowSkillTargetIcon();
    EXPECT_TRUE(cell->SkillTargetIcon->Enabled());
    EXPECT_TRUE(cell->SkillTargetIcon->Owner().ActiveSelf());
    cell->HideSkillTargetIcon();
    EXPECT_FALSE(cell->SkillTargetIcon->Enabled());
    EXPECT_EQ(cell->content->SiblingIndex(), 0) << "content is drawn first";
}

TEST_F(CellView, ACellTakesTheTintOfTheFirstCoverOverIt) {
    LevelConfig level = FourByFour();
    On(level, 1, 1);
    On(level, 3, 3);
    // Covers 0 and 1 lie on (1,1), covers 2 to 14 on (0,0), and cover 15 on (3,3). The first cell
    // therefore has two covers to choose from, and the last one gets the tint of index 15.
    for (int i = 0; i < 16; ++i) {
        auto cover = std::make_shared<CoverConfig>();
        cover->coords = {i < 2 ? Coord{1, 1} : Coord{0, 0}};
        if (i == 15) cover->coords = {Coord{3, 3}};
        level.covers.push_back(cover);
    }
    WriteLevel(level);
    Open();
    EXPECT_TRUE(Shown(View(1, 1)->coverColorTip.get()));
    EXPECT_EQ(View(1, 1)->coverColorTip->color, MatchUtils::GetColorByIndex(0));
    EXPECT_EQ(View(3, 3)->coverColorTip->color, (engine::Color{0, 0, 0, 1})) << "the sixteenth cover";
    EXPECT_FALSE(Shown(View(2, 2)->coverColorTip.get()));
}

// A pair is stored on both sides, so removing one record must also reset the other and redraw its
// cell; otherwise the partner would still point at a record that is gone.
TEST_F(CellView, DroppingARecordCutsItsTeleportAndRailJumpPartners) {
    LevelConfig level = FourByFour();
    auto a = On(level, 0, 0);
    auto b = On(level, 1, 0);
    // t on the first cell names where the teleport ends, and ts on the second names where it
    // starts.
    a->t = {1, 0};
    b->ts = {0, 0};
    auto rail = [&](int x, int y) {
        auto r = std::make_shared<RailwayTerrainConfig>();
        r->type = "railway";
        r->c = {x, y};
        r->dir = 3;
        level.rts.push_back(r);
        return r;
    };
    auto from = rail(0, 3);
    auto to = rail(3, 3);
    // The jump is stored in the same two-sided way: rt and tc on the starting cell, rts and tsc on
    // the landing one, with matching colours.
    from->rt = {3, 3};
    from->tc = "red";
    to->rts = {0, 3};
    to->tsc = "red";
    WriteLevel(level);
    Open();
    EXPECT_TRUE(Shown(View(1, 0)->TeleportIcon.get()));
    EXPECT_TRUE(Shown(View(3, 3)->transport->left.get()));

    // No update is called on (1,0) afterwards, so the hidden icon shows that the partner was
    // redrawn as part of the removal.
    View(0, 0)->isActive(false);
    EXPECT_EQ(View(1, 0)->config()->ts, (Coord{-1, -1}));
    EXPECT_EQ(View(1, 0)->teleportStart(), (Coord{-1, -1}));
    EXPECT_FALSE(Shown(View(1, 0)->TeleportIcon.get()));

    // The cell is a railway cell already, and ResetConfig still replaces its record. The jump
    // fields go with the old one, so the landing side must be cut here too.
    View(0, 3)->ResetConfig("railway");
    RailwayTerrainConfig* landing = View(3, 3)->railway();
    EXPECT_EQ(landing->rts, (Coord{-1, -1}));
    // The fallback "?" tells a cleared colour from a missing one: tsc has to be present and empty.
    EXPECT_EQ(landing->tsc.value_or("?"), "");
    EXPECT_FALSE(Shown(View(3, 3)->transport->left.get())) << "the jump drawing ran again";
}

}  // namespace
}  // namespace leveltest

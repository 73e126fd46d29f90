// The boss skill panel: a side panel brought to the front by the controller, its rows (240 pixels apart,
// stretched across the top edge) for the level's skills, new skills with their defaults and unique ids,
// removal that leaves the trigger events' ids; a row's entity (kind, the choices of its catalogue, the
// properties it is given and the edits of its property rows), its location (kind, random count, fixed cells
// from the board selection, the show-location marks while the control is held) and that showing a skill
// never writes into it.
#include <gtest/gtest.h>

#include "engine/ui/Selectable.h"
#include "leveleditor/board/TerrainItem.h"
#include "leveleditor/data/LevelJsonFile.h"
#include "leveleditor/panels/BossSkillEditManager.h"
#include "leveleditor/panels/BossSkillObjectItem.h"
#include "leveleditor/panels/PropertyItem.h"
#include "leveleditor/panels/TerrainSettingManager.h"
#include "leveleditor/tests/BossPanelsFixture.h"

namespace leveltest {
namespace {

using LevelEditor::BossSkillEditManager;
using LevelEditor::BossSkillObjectItem;

// Works the boss skill panel through its UI paths and compares each edit with the skill objects of
// the loaded level, which the rows change in place. A test puts its skills into `level`, then
// calls OpenLevel and ShowSkills in that order; from there on Bosses() reaches the live objects,
// and the ones built by the test are only the source of the written file. Row i shows skill i of
// skillLib. The catalogues written in SetUp decide which kinds, choices, defaults and limits the
// expected values come from, so changing one of them changes the results below.
const std::string kSkills = "Editor/Panels/BossSkillEdit/";

class BossSkillEdit : public BossPanels {
protected:
    void SetUp() override {
        BossPanels::SetUp();
        // Kinds 3, 4 and 5 lead to the chip, block and child catalogues; 6 is here as a listed
        // kind that has none.
        WriteCatalogue(
            "boss_skill_entity_type.xml",
            "<list><type id=\"3\" display_name=\"Chip\"/><type id=\"4\" display_name=\"Block\"/>"
            "<type id=\"5\" display_name=\"Child\"/><type id=\"6\" display_name=\"Other\"/></list>");
        // Kind 1 shows the random count input and 2 hides it, while 3 does not touch its
        // visibility.
        WriteCatalogue("boss_skill_location_type.xml",
                       "<list><type id=\"1\" display_name=\"Random\"/><type id=\"2\" display_name=\"Fixed\"/>"
                       "<type id=\"3\" display_name=\"Other\"/></list>");
        // "simple" carries a colour id so that a test can see it is not copied into an entity's
        // properties. The limits of "layer", 1 to 5, are what turns a typed 9 into 5.
        WriteCatalogue("chip_info_config.xml",
                       "<list><chip name=\"Empty\" display_name=\"Empty\"/>"
                       "<chip name=\"simple\" display_name=\"Simple\" color_id=\"2\">"
                       "<enum name=\"kind\" display_name=\"Kind\" default_value=\"b\" value_range=\"a,b\""
                       " display_value_range=\"A,B\"/>"
                       "<int name=\"layer\" display_name=\"Layer\" default_value=\"1\" min_value=\"1\""
                       " max_value=\"5\"/></chip></list>");
        // Two of the four blocks cover more than one cell, and the picker is expected to leave
        // them out: only "wood" and "ice" are 1 x 1.
        WriteCatalogue("block_info_config.xml",
                       "<list><b name=\"crate\" display_name=\"Crate\"><size x=\"2\" y=\"2\"/></b>"
                       "<b name=\"wood\" display_name=\"Wood\"><size x=\"1\" y=\"1\"/></b>"
                       "<b name=\"bar\" display_name=\"Bar\"><size x=\"2\" y=\"1\"/></b>"
                       "<b name=\"ice\" display_name=\"Ice\"><size x=\"1\" y=\"1\"/></b></list>");
        WriteCatalogue("chip_child_info_config.xml",
                       "<list><c name=\"chain\" display_name=\"Chain\"/></list>");
    }

    BossSkillEditManager& Panel() { return *BossSkillEditManager::instance.get(); }
    // Looked up on each call because removing a skill rebuilds the rows; a reference kept across a
    // removal may point to a row that is gone.
    BossSkillObjectItem& Row(size_t i) { return *Panel().SkillObjectList().at(i).get(); }
    // The index is the row's position, not the skill's id: skill 60, alone in its list, is row 0.
    static std::string RowPath(size_t i, const std::string& part) {
        return kSkills + "skillsView/skillsContainer/BossSkillObjectItem_" + std::to_string(i) + "/" + part;
    }
    void ShowSkills() {
        Manager().ShowBossSkillEditPanel();
        Frames(1);
    }
    // Sets only the id. The tests rely on the constructor to create entityConfig and
    // locationConfig, and on its default kind to find entities in the chip catalogue.
    std::shared_ptr<BossSkillConfig> Skill(int id) {
        auto skill = std::make_shared<BossSkillConfig>();
        skill->id = id;
        return skill;
    }
    // Dereferences the cell's view, so it may be asked only about cells on the board.
    bool Marked(int x, int y) { return View(x, y)->SkillTargetIcon->Enabled(); }
};

TEST_F(BossSkillEdit, TheControllerBringsThePanelToTheFrontAndNewSkillsTakeTheDefaults) {
    OpenLevel();
    EXPECT_FALSE(Panel().IsFront()) << "the terrain settings are in front at the start";
    ShowSkills();
    EXPECT_TRUE(Panel().IsFront());
    EXPECT_FALSE(Manager().isBlockInput) << "the board stays usable";
    Click(kSkills + "bttnAddSkill");
    Click(kSkills + "bttnAddSkill");
    const auto& skills = Bosses().skillLib;
    ASSERT_EQ(skills.size(), 2u);
    // An id of 0 is ruled out as well as a repeated one.
    EXPECT_NE(skills[0]->id, 0);
    EXPECT_NE(skills[0]->id, skills[1]->id);
    const BossSkillConfig& skill = *skills[1];
    // A new skill has no name at all, which is different from an empty one.
    EXPECT_FALSE(skill.displayName.has_value());
    EXPECT_EQ(skill.entityConfig->entityTypeId, 3);
    EXPECT_EQ(skill.entityConfig->type, "");
    EXPECT_TRUE(skill.entityConfig->ps.empty());
    EXPECT_EQ(skill.locationConfig->locationTypeId, 1);
    EXPECT_TRUE(skill.locationConfig->coords.empty());
    EXPECT_EQ(skill.locationConfig->randomCount, 0);
    EXPECT_FALSE(skill.locationConfig->avoidProp);

    // The container has room for one row more than there are skills: (2 + 1) * 240 = 720. With no
    // skills left it is 240 high.
    EXPECT_EQ(Panel().skillsContainer->SizeDelta(), engine::Vec2(0, 720));
    ASSERT_EQ(Panel().SkillObjectList().size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        auto* rect = engine::ui::RectTransform::Of(Row(i).Owner());
        EXPECT_EQ(rect->AnchorMin(), engine::Vec2(0, 1));
        EXPECT_EQ(rect->AnchorMax(), engine::Vec2(1, 1));
        // Measured down from the top edge to the middle of a 240 pixel row: -120 for the first,
        // -120 - 240 = -360 for the second.
        EXPECT_EQ(rect->AnchoredPosition(), engine::Vec2(0, -120.f - 240.f * static_cast<float>(i)));
        EXPECT_EQ(Row(i).skillConfig(), skills[i]);
    }
    EXPECT_EQ(ui.Text(RowPath(1, "dropdownEntityType")), "Chip");
    EXPECT_EQ(ui.Text(RowPath(1, "bttnSelecteEntity")), "选择物体");
    EXPECT_EQ(ui.Text(RowPath(1, "dropdownLocationType")), "Random");
    EXPECT_TRUE(ui.Visible(RowPath(1, "randomLocationContainer/inputFieldRandomCount")));
    EXPECT_EQ(ui.Text(RowPath(1, "randomLocationContainer/inputFieldRandomCount")), "0");

    // The terrain settings come back to the front through their own Show.
    LevelEditor::TerrainSettingManager::instance()->Show();
    EXPECT_FALSE(Panel().IsFront());
}

TEST_F(BossSkillEdit, ShowingASkillWritesNothingIntoIt) {
    auto odd = Skill(41);
    odd->displayName = "Quake";
    odd->entityConfig->entityTypeId = 9;  // no kind of the list
    odd->entityConfig->type = "simple";
    odd->entityConfig->ps.Set("layer", "4");
    odd->locationConfig->locationTypeId = 2;
    // A count on a skill of the fixed kind: its input is hidden, yet the value has to survive
    // being shown.
    odd->locationConfig->randomCount = 6;
    odd->locationConfig->coords = {{1, 1}};
    odd->locationConfig->avoidProp = true;
    auto chip = Skill(42);
    chip->entityConfig->type = "simple";
    chip->entityConfig->ps.Set("layer", "4");  // "kind" missing
    auto gone = Skill(43);
    gone->entityConfig->type = "vanished";
    level.bossInfoConfig->skillLib = {odd, chip, gone};
    OpenLevel();
    // Taken after loading and before the panel appears, so the comparison covers just what showing
    // the rows does. Comparing the written text checks all the saved fields at once.
    const std::string before = LevelEditor::LevelJsonFile::Write(Level());
    ShowSkills();
    EXPECT_EQ(LevelEditor::LevelJsonFile::Write(Level()), before);

    EXPECT_EQ(ui.Text(RowPath(0, "inputFieldName")), "Quake");
    EXPECT_EQ(ui.Text(RowPath(0, "dropdownEntityType")), "Chip") << "an unknown kind shows the first";
    // The entity is looked up by the stored kind 9, not by the "Chip" the dropdown falls back to;
    // otherwise "simple" would have been found and named here.
    EXPECT_EQ(ui.Text(RowPath(0, "bttnSelecteEntity")), "选择物体") << "no catalogue for kind 9";
    EXPECT_TRUE(Row(0).EntityPropertyItems().empty());
    EXPECT_EQ(ui.Text(RowPath(0, "dropdownLocationType")), "Fixed");
    EXPECT_FALSE(ui.Visible(RowPath(0, "randomLocationContainer/inputFieldRandomCount")));
    EXPECT_TRUE(Row(0).toggleAvoidProp->IsOn());

    EXPECT_EQ(ui.Text(RowPath(1, "bttnSelecteEntity")), "Simple");
    // The rows follow the catalogue's order, so "kind" is row 0 and "layer" row 1 although the
    // entity holds only "layer".
    ASSERT_EQ(Row(1).EntityPropertyItems().size(), 2u);
    EXPECT_EQ(Row(1).EntityPropertyItems()[0]->GetValue(), "b") << "a missing key shows its default";
    EXPECT_EQ(Row(1).EntityPropertyItems()[1]->GetValue(), "4");
    EXPECT_EQ(ui.Text(RowPath(2, "bttnSelecteEntity")), "选择物体") << "a type gone from the catalogue";
    EXPECT_TRUE(Row(2).EntityPropertyItems().empty());

    // A property row writes only a key the entity already has.
    BossSkillGeneEntityConfig& shown = *Bosses().skillLib[1]->entityConfig;  // the level as loaded
    const std::string rows = RowPath(1, "entityPsView/entityPsContainer/");
    ASSERT_TRUE(ui.Choose(rows + "PropertyItem_Enum_0/dropdown", "A")) << ui.Why();
    Frames(1);
    EXPECT_FALSE(shown.ps.Contains("kind"));
    ASSERT_TRUE(ui.Type(rows + "PropertyItem_Int_1/input", "9")) << ui.Why();
    // The typed 9 is above the catalogue's maximum of 5 and is stored as 5.
    EXPECT_EQ(*shown.ps.Find("layer"), "5");
    EXPECT_EQ(shown.ps.size(), 1u);
}

TEST_F(BossSkillEdit, TheEntityFollowsItsKindsCatalogue) {
    level.bossInfoConfig->skillLib = {Skill(50)};
    OpenLevel();
    ShowSkills();
    BossSkillGeneEntityConfig& entity = *Bosses().skillLib[0]->entityConfig;
    struct Case {
        const char* kind;
        int id;
        std::vector<std::string> offered;
    };
    // Chip comes last because the checks after the loop need "simple", the only entity here with
    // properties. Starting with Block also makes the first choice a real change from the default
    // kind.
    for (const Case& c : {Case{"Block", 4, {"wood", "ice"}}, Case{"Child", 5, {"chain"}},
                          Case{"Chip", 3, {"Empty", "simple"}}}) {
        SCOPED_TRACE(c.kind);
        ASSERT_TRUE(ui.Choose(RowPath(0, "dropdownEntityType"), c.kind)) << ui.Why();
        EXPECT_EQ(entity.entityTypeId, c.id);
        Click(RowPath(0, "bttnSelecteEntity"));
        ASSERT_TRUE(Picker().IsShown());
        EXPECT_EQ(Picker().Keys(), c.offered);
        Pick(c.offered.back());
        // The entity stores the picker's key, such as "simple", while the button shows the display
        // name "Simple".
        EXPECT_EQ(entity.type, c.offered.back());
    }
    // The chip: every default in catalogue order, its name on the button, its property rows.
    EXPECT_EQ(entity.ps, (PropMap{{"kind", "b"}, {"layer", "1"}})) << "no colour for an entity";
    EXPECT_EQ(ui.Text(RowPath(0, "bttnSelecteEntity")), "Simple");
    ASSERT_EQ(Row(0).EntityPropertyItems().size(), 2u);
    // This edit is stored because choosing the chip has already written "layer" into the entity; a
    // property row does not add a missing key.
    ASSERT_TRUE(ui.Type(RowPath(0, "entityPsView/entityPsContainer/PropertyItem_Int_1/input"), "3"))
        << ui.Why();
    EXPECT_EQ(entity.ps, (PropMap{{"kind", "b"}, {"layer", "3"}}));

    // Another kind forgets the entity.
    ASSERT_TRUE(ui.Choose(RowPath(0, "dropdownEntityType"), "Other")) << ui.Why();
    EXPECT_EQ(entity.entityTypeId, 6);
    EXPECT_EQ(entity.type, "");
    EXPECT_TRUE(entity.ps.empty());
    EXPECT_EQ(ui.Text(RowPath(0, "bttnSelecteEntity")), "选择物体");
    EXPECT_TRUE(Row(0).EntityPropertyItems().empty());
    Click(RowPath(0, "bttnSelecteEntity"));
    EXPECT_FALSE(Picker().IsShown()) << "a kind without a catalogue has nothing to choose";
}

TEST_F(BossSkillEdit, TheLocationKeepsCountAndCellsAcrossKindsAndTakesTheSelection) {
    level.bossInfoConfig->skillLib = {Skill(60)};
    OpenLevel();
    ShowSkills();
    BossSkillReleaseLocationConfig& location = *Bosses().skillLib[0]->locationConfig;
    const std::string count = RowPath(0, "randomLocationContainer/inputFieldRandomCount");
    ASSERT_TRUE(ui.Type(count, "12")) << ui.Why();
    EXPECT_EQ(location.randomCount, 12);
    log.Clear();
    // A lone minus sign is not a number, so the earlier count of 12 stays and the text is only
    // reported.
    ASSERT_TRUE(ui.Type(count, "-")) << ui.Why();
    EXPECT_EQ(location.randomCount, 12);
    EXPECT_TRUE(log.Contains("BossSkillObjectItem: randomCount is not an integer: \"-\""));
    ASSERT_TRUE(ui.SetToggle(RowPath(0, "toggleAvoidProp"), true)) << ui.Why();
    EXPECT_TRUE(location.avoidProp);
    ASSERT_TRUE(ui.Type(RowPath(0, "inputFieldName"), "Rain \"of\" stones")) << ui.Why();
    EXPECT_EQ(Bosses().skillLib[0]->displayName, "Rain \"of\" stones");

    // Fixed cells: the selection in its order, replaced when taken again; the board is not blocked.
    ClickCell(3, 3);
    ClickCell(1, 1, true);
    Click(RowPath(0, "bttnSelectLocation"));
    // The cells keep the order of the clicks, (3,3) before (1,1), unlike boss placements, whose
    // cells are sorted by row.
    EXPECT_EQ(location.coords, (std::vector<Coord>{{3, 3}, {1, 1}}));
    // A plain click starts a new selection, so taking it again must leave one cell and not three.
    ClickCell(2, 4);
    Click(RowPath(0, "bttnSelectLocation"));
    EXPECT_EQ(location.coords, (std::vector<Coord>{{2, 4}}));

    ASSERT_TRUE(ui.Choose(RowPath(0, "dropdownLocationType"), "Fixed")) << ui.Why();
    EXPECT_EQ(location.locationTypeId, 2);
    EXPECT_FALSE(ui.Visible(count));
    // Chosen straight after "Fixed", so leaving the input alone means that it stays hidden.
    ASSERT_TRUE(ui.Choose(RowPath(0, "dropdownLocationType"), "Other")) << ui.Why();
    EXPECT_EQ(location.locationTypeId, 3);
    EXPECT_FALSE(ui.Visible(count)) << "other kinds leave the input as it was";
    ASSERT_TRUE(ui.Choose(RowPath(0, "dropdownLocationType"), "Random")) << ui.Why();
    EXPECT_TRUE(ui.Visible(count));
    EXPECT_EQ(ui.Text(count), "12");
    EXPECT_EQ(location.randomCount, 12);
    // Neither the count nor the cells are cleared by a change of kind, so going back to an earlier
    // kind finds its values again.
    EXPECT_EQ(location.coords, (std::vector<Coord>{{2, 4}}));
}

TEST_F(BossSkillEdit, HoldingTheShowControlMarksTheFixedCellsUntilReleasedOrTheRowGoes) {
    auto rain = Skill(70);
    // The board's coordinates run from 0 to 5, so marking has to pass over (9,9) and still reach
    // the other two cells.
    rain->locationConfig->coords = {{1, 1}, {2, 3}, {9, 9}};  // (9,9) is off the board
    auto event = std::make_shared<BossSkillEventConfig>();
    // The event refers to the second skill, the one removed below.
    event->skillId = 71;
    auto entry = Entry(100, "Dragon", 7);
    entry->skillEventList = {event};
    level.bossInfoConfig->bossLib = {entry};
    level.bossInfoConfig->skillLib = {rain, Skill(71)};
    OpenLevel();
    ShowSkills();
    const std::string show = RowPath(0, "bttnShowLocation");
    ASSERT_TRUE(ui.Hold(show)) << ui.Why();
    Frames(1);
    EXPECT_TRUE(Marked(1, 1));
    EXPECT_TRUE(Marked(2, 3));
    EXPECT_FALSE(Marked(0, 0));
    // Letting go over another control must still end the hold. It must not count as a click on it
    // either: the later check for one remaining skill would fail if this had added one.
    ASSERT_TRUE(ui.Release(kSkills + "bttnAddSkill")) << ui.Why();  // released elsewhere
    Frames(1);
    EXPECT_FALSE(Marked(1, 1));
    EXPECT_FALSE(Marked(2, 3));

    // Held while the rows are rebuilt (another skill removed): the marks go with the row.
    ASSERT_TRUE(ui.Hold(show)) << ui.Why();
    Frames(1);
    // Asserted so that the checks for vanished marks cannot pass merely because nothing was
    // marked.
    ASSERT_TRUE(Marked(1, 1));
    // Removal is called directly while the pointer still holds row 0's control. The rebuild
    // replaces that row as well, although its own skill stays.
    Panel().OnRemoveBossSkillObject(&Row(1));
    Frames(1);
    EXPECT_FALSE(Marked(1, 1));
    EXPECT_FALSE(Marked(2, 3));
    // The row that was being held is gone by now, and the release has to cope with that.
    ASSERT_TRUE(ui.Release()) << ui.Why();
    ASSERT_EQ(Bosses().skillLib.size(), 1u);
    EXPECT_EQ(Bosses().bossLib[0]->skillEventList.at(0)->skillId, 71)
        << "the trigger event keeps the removed skill's id";

    // Row 0 is now the rebuilt row of the remaining skill 70.
    Click(RowPath(0, "bttnRemove"));
    EXPECT_TRUE(Bosses().skillLib.empty());
    EXPECT_TRUE(Panel().SkillObjectList().empty());
    EXPECT_EQ(Panel().skillsContainer->SizeDelta(), engine::Vec2(0, 240));
}

}  // namespace
}  // namespace leveltest

// The base settings panel worked through the UI driver: what a level shows (and that showing never changes
// it), the size sliders rebuilding the board, the limitation, charge coefficient, difficulty and background
// edits, the goal rows, the boss switch, and the panel's place among the side panels.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "leveleditor/data/LevelJsonFile.h"
#include "leveleditor/panels/BossLibManager.h"
#include "leveleditor/panels/BossSkillEditManager.h"
#include "leveleditor/panels/LevelBaseSettingManager.h"
#include "leveleditor/panels/LevelTargetItem.h"
#include "leveleditor/panels/TypeSelectManager.h"
#include "leveleditor/tests/EditorSceneFixture.h"

namespace leveltest {
namespace {

using LevelEditor::LevelBaseSettingManager;

const std::string kBase = "Editor/Panels/LevelBaseSetting/";
// Ends in an underscore because a goal row is found by its position: kGoals + "1/countInput" is
// the count field of the second row.
const std::string kGoals = kBase + "levelTargetList/levelTargetContainer/LevelTargetItem_";

// Catalogues are written in SetUp and the level by OpenLevel, so a test can replace a catalogue or
// fill `level` in between. Once the editor is open, the tests read the edited level through
// Level(); changing `level` then no longer reaches the file.
class BaseSettings : public EditorScene {
protected:
    void SetUp() override {
        EditorScene::SetUp();
        WriteBaseSettingsCatalogues();
        // Type id 7 is the one the boss test's library entry names in bossTypeId, so that its
        // placement has a known boss type behind it.
        WriteCatalogue(
            "boss_type_info_config.json",
            R"([{"id": 7, "type": "dragon", "size": {"x": 1, "y": 1}, "display_name": "Dragon"}])");
    }
    void OpenLevel() {
        WriteLevel(level);
        Open();
    }
    LevelBaseSettingManager& Panel() { return *LevelBaseSettingManager::instance.get(); }
    // The whole level as file text. Comparing two of these catches a change in any field that is
    // written, without naming the fields one by one.
    std::string Saved() { return LevelEditor::LevelJsonFile::Write(Level()); }
    int Option(const std::string& path) {
        return ui.Object(kBase + path).GetComponent<engine::ui::Dropdown>()->Value();
    }
    // Takes the full path, while Option, Active and Slide put kBase in front themselves; passing
    // kBase to those would double it.
    bool On(const std::string& path) { return ui.Object(path).GetComponent<engine::ui::Toggle>()->IsOn(); }
    bool Active(const std::string& path) { return ui.Object(kBase + path).ActiveInHierarchy(); }
    void Slide(const std::string& path, float value) {
        // ASSERT_TRUE leaves only this helper when the slide fails. The test goes on, so its
        // following expectations fail as well; the first message, with ui.Why(), is the one to
        // read.
        ASSERT_TRUE(ui.Slide(kBase + path, value)) << ui.Why();
        Frames(1);
    }
    LevelTargetItem& Goal(size_t n) { return *Panel().LevelTargets().at(n).get(); }
    static engine::Vec2 Position(engine::Component& c) {
        return engine::ui::RectTransform::Of(c.Owner())->AnchoredPosition();
    }

    // The last two numbers are width 4 and height 9: the slider test finds them as column value 4
    // and row value 9.
    LevelConfig level{1, 1, 4, 9};
};

TEST_F(BaseSettings, ANewLevelShowsTheFirstEntriesAndShowingChangesNothing) {
    Open();  // no level yet: the editor makes a new one
    // Taken after the panel has first shown the level, then compared after a further Refresh. A
    // refresh that wrote a displayed fallback, such as the background "Forest", into the level
    // would make the two texts differ.
    const std::string before = Saved();
    EXPECT_EQ(Option("limitationDropdown"), 0);
    EXPECT_EQ(Text(kBase + "limitationDropdown/Label"), "Moves");
    EXPECT_EQ(Text(kBase + "limitationInput"), "0");
    EXPECT_EQ(Text(kBase + "difficultyButton/difficultyText"), "Easy");
    EXPECT_EQ(Text(kBase + "chargeCoeInput"), "1");
    EXPECT_EQ(Text(kBase + "levelBgDropdown/Label"), "Forest");
    EXPECT_EQ(Level().bg, "") << "the first background is shown, not written";
    EXPECT_TRUE(Panel().LevelTargets().empty());
    EXPECT_FALSE(On(kBase + "bossActiveToggle"));
    EXPECT_FALSE(Active("bttnEditBoss"));
    EXPECT_FALSE(Active("bttnEditSkill"));
    EXPECT_EQ(Panel().rowSlider->Value(), 3);
    EXPECT_EQ(Panel().colSlider->Value(), 3);
    Panel().Refresh();
    Frames(1);
    EXPECT_EQ(Saved(), before);
}

// Limit 9, background "desert", difficulty 5 and goal object 9 have no catalogue entry. The panel
// needs something to display for each, but must not write that substitute back, or merely opening
// a level would alter it.
TEST_F(BaseSettings, ValuesTheCataloguesLackShowTheFirstEntryAndStayInTheLevel) {
    level.limit = 9;
    level.bg = "desert";
    level.difficulty = 5;
    level.chargeCoe = 0.25f;
    level.limitCount = 30;
    auto goal = std::make_shared<LevelTargetConfig>();
    goal->id = 9;
    goal->type = 2;
    goal->count = 4;
    goal->arriveNoGenerate = true;
    level.targets.push_back(goal);
    OpenLevel();
    const std::string before = Saved();
    EXPECT_EQ(Option("limitationDropdown"), 0);
    EXPECT_EQ(Option("levelBgDropdown"), 0);
    // Difficulty is a button with a text and not a dropdown, so an unknown value gives an empty
    // text where the dropdowns fall back to entry 0.
    EXPECT_EQ(Text(kBase + "difficultyButton/difficultyText"), "");
    EXPECT_EQ(Text(kBase + "chargeCoeInput"), "0.25");
    EXPECT_EQ(Text(kBase + "limitationInput"), "30");
    ASSERT_EQ(Panel().LevelTargets().size(), 1u);
    EXPECT_EQ(Goal(0).objectDropdown->Value(), 0) << "object 9 is gone: the first is shown";
    // Goal type 2 does exist and is the second entry, hence index 1. Only the object id falls
    // back, which shows that the two dropdowns are resolved separately.
    EXPECT_EQ(Goal(0).typeDropdown->Value(), 1);
    EXPECT_EQ(Text(kGoals + "0/countInput"), "4");
    EXPECT_TRUE(Goal(0).generateToggle->IsOn());
    EXPECT_EQ(Saved(), before);
    EXPECT_EQ(goal->id, 9);
}

TEST_F(BaseSettings, TheSlidersRebuildTheBoardOnlyWhenTheSizeChanges) {
    OpenLevel();
    EXPECT_EQ(Panel().rowSlider->Value(), 9);
    EXPECT_EQ(Panel().colSlider->Value(), 4);
    Slide("rowSlider", 7);
    EXPECT_EQ(Level().h, 7);
    EXPECT_EQ(Manager().TerrainItems().size(), 4u * 7u);
    // Remembers the address of the view at (0,0) after the resize to 4 x 7, so that finding the
    // same pointer later shows the view was not replaced.
    TerrainItem* kept = View(0, 0);
    // Calls the handler directly with a fraction. 7.9 is cut to 7, which equals the present
    // height; rounding it to 8 would have resized the board.
    Panel().OnRowValueChanged(7.9f);  // the same whole number
    EXPECT_EQ(View(0, 0), kept) << "an equal size rebuilds nothing";
    Slide("colSlider", 6);
    EXPECT_EQ(Level().w, 6);
    EXPECT_EQ(Manager().TerrainItems().size(), 6u * 7u);
    EXPECT_EQ(Panel().rowSlider->MinValue(), LevelBaseSettingManager::kMinSize);
    EXPECT_EQ(Panel().rowSlider->MaxValue(), LevelBaseSettingManager::kMaxSize);
    EXPECT_TRUE(Panel().rowSlider->WholeNumbers());
}

TEST_F(BaseSettings, LimitationChargeDifficultyAndBackgroundAreWrittenAtOnce) {
    OpenLevel();
    Choose(kBase + "limitationDropdown", "Time");
    EXPECT_EQ(Level().limit, 2);
    Type(kBase + "limitationInput", "25");
    EXPECT_EQ(Level().limitCount, 25);
    Type(kBase + "limitationInput", "\b");  // cleared
    EXPECT_EQ(Level().limitCount, 25) << "an empty count keeps the value";
    // Negative counts are accepted as typed; the field does not clamp them to zero.
    Type(kBase + "limitationInput", "-3");
    EXPECT_EQ(Level().limitCount, -3);

    Type(kBase + "chargeCoeInput", "2.5");
    EXPECT_EQ(Level().chargeCoe, 2.5f);
    Type(kBase + "chargeCoeInput", "\b");  // cleared
    EXPECT_EQ(Level().chargeCoe, 2.5f) << "clearing the field keeps the value";

    Choose(kBase + "levelBgDropdown", "Sea");
    EXPECT_EQ(Level().bg, "sea");

    Click(kBase + "difficultyButton");
    auto& picker = *LevelEditor::TypeSelectManager::instance.get();
    ASSERT_EQ(picker.Keys(), (std::vector<std::string>{"1", "2"}));
    // Rows in the picker are named by position and not by key: Type_1 is the second row, its key
    // is "2", and so the level's difficulty becomes 2.
    Click("Editor/TypeSelect/container/Type_1");
    EXPECT_EQ(Level().difficulty, 2);
    EXPECT_EQ(Text(kBase + "difficultyButton/difficultyText"), "Hard");
}

TEST_F(BaseSettings, OnlyFiniteChargeCoefficientsWithinAFloatAreTaken) {
    struct Case {
        const char* text;
        std::optional<float> value;
    };
    // An empty optional means the text is refused. Spaces around a number are allowed, but a comma
    // is no decimal point. "1e39" is a valid number, yet lies beyond the largest float, about
    // 3.4e38, and so is refused like NaN and Infinity.
    for (const Case& c :
         {Case{"1", 1.f}, Case{".5", 0.5f}, Case{"-2", -2.f}, Case{" 3 ", 3.f}, Case{"1e-3", 0.001f},
          Case{"", std::nullopt}, Case{"NaN", std::nullopt}, Case{"Infinity", std::nullopt},
          Case{"1e39", std::nullopt}, Case{"1,5", std::nullopt}, Case{"-", std::nullopt}})
        EXPECT_EQ(LevelBaseSettingManager::ParseChargeCoe(c.text), c.value) << '"' << c.text << '"';
    // Text and parser must agree exactly. 0.1f has no exact decimal of one digit, so the text
    // needs enough digits to parse back to the same float; otherwise showing a value and reading
    // it again would shift it.
    for (float f : {1.f, 0.5f, 0.1f, 2.25f, 1e-5f, 123456.f})
        EXPECT_EQ(LevelBaseSettingManager::ParseChargeCoe(LevelBaseSettingManager::ChargeCoeText(f)), f)
            << LevelBaseSettingManager::ChargeCoeText(f) << " reads back";
}

TEST_F(BaseSettings, GoalRowsAreAddedBoundEditedAndDeleted) {
    OpenLevel();
    Click(kBase + "addTargetButton");
    Click(kBase + "addTargetButton");
    ASSERT_EQ(Level().targets.size(), 2u);
    // Refers to the goal object itself, so it sees later edits. It must not be read once the first
    // goal is deleted further down; from there on the checks go through Level().targets again.
    const LevelTargetConfig& first = *Level().targets[0];
    EXPECT_EQ(first.id, 1);
    EXPECT_EQ(first.tags, (PropMap{{"kind", "chip"}}));
    EXPECT_EQ(first.resource, "tex_goal");
    EXPECT_EQ(first.display_name, "Goal");
    EXPECT_EQ(first.type, 1);
    EXPECT_EQ(first.type_name, "Collect");
    EXPECT_EQ(first.count, 1);
    EXPECT_FALSE(first.arriveNoGenerate);
    // The container is 3 high plus 40 for each row: 3 + 2 * 40 = 83, and 43 once a single row is
    // left. Row n sits at -3 - 40 * n, giving -3 and -43.
    EXPECT_EQ(Panel().levelTargetContainer->SizeDelta().y, 83);
    ASSERT_EQ(Panel().LevelTargets().size(), 2u);
    EXPECT_EQ(Position(Goal(0)), engine::Vec2(0, -3));
    EXPECT_EQ(Position(Goal(1)), engine::Vec2(0, -43));

    // The second row's controls write the second goal only.
    const std::string row = kGoals + "1/";
    Choose(row + "typeDropdown", "Clear");
    Choose(row + "objectDropdown", "Ice");
    // A lone "-" is what the field holds on the way to typing "-5". It is no number yet, so the
    // count stays at 1 until a digit follows.
    Type(row + "countInput", "-");
    const LevelTargetConfig& second = *Level().targets[1];
    EXPECT_EQ(second.count, 1) << "a lone minus sign keeps the count";
    Type(row + "countInput", "-5");
    SetToggle(row + "generateToggle", true);
    EXPECT_EQ(second.type, 2);
    EXPECT_EQ(second.type_name, "Clear");
    EXPECT_EQ(second.id, 2);
    EXPECT_EQ(second.tags, (PropMap{{"kind", "ice"}}));
    EXPECT_EQ(second.resource, "tex_ice");
    EXPECT_EQ(second.display_name, "Ice");
    EXPECT_EQ(second.count, -5);
    EXPECT_TRUE(second.arriveNoGenerate);
    EXPECT_EQ(first.type, 1);
    EXPECT_EQ(first.count, 1);

    // Deleting the first leaves one row, at the top, bound to the second goal.
    Click(kGoals + "0/deleteButton");
    ASSERT_EQ(Level().targets.size(), 1u);
    ASSERT_EQ(Panel().LevelTargets().size(), 1u);
    // Compares pointers and not contents: the remaining row must edit the very goal stored in the
    // level, since edits to a copy would never reach it.
    EXPECT_EQ(Goal(0).config(), Level().targets[0]);
    EXPECT_EQ(Level().targets[0]->display_name, "Ice");
    EXPECT_EQ(Position(Goal(0)), engine::Vec2(0, -3));
    EXPECT_EQ(Panel().levelTargetContainer->SizeDelta().y, 43);
    // The surviving row is now found under number 0, so the paths follow the new positions after a
    // deletion.
    EXPECT_EQ(Text(kGoals + "0/countInput"), "-5");
}

TEST_F(BaseSettings, AGoalIsAddedWithItsIdsWhenTheCataloguesLackThem) {
    // Replaces the catalogues from SetUp before the level opens. The object list is empty and the
    // type list holds only id 2, so a new goal's default ids, 1 and 1, are found in neither.
    WriteCatalogue("target_object_config.json", "[]");
    WriteCatalogue("target_type_config.xml", "<list><type id=\"2\" display_name=\"Clear\"/></list>");
    OpenLevel();
    // Drops what loading logged, so that the two messages checked below must come from adding the
    // goal.
    log.Clear();
    Click(kBase + "addTargetButton");
    ASSERT_EQ(Level().targets.size(), 1u);
    const LevelTargetConfig& goal = *Level().targets[0];
    EXPECT_EQ(goal.id, 1);
    EXPECT_EQ(goal.type, 1);
    EXPECT_EQ(goal.count, 1);
    // With no entry to copy from, the names and tags stay unset; only the ids and the count of 1
    // are filled in.
    EXPECT_FALSE(goal.type_name);
    EXPECT_FALSE(goal.display_name);
    EXPECT_FALSE(goal.tags);
    EXPECT_TRUE(log.Contains("LevelBaseSettingManager: the catalogue has no target object 1"));
    EXPECT_TRUE(log.Contains("LevelBaseSettingManager: the catalogue has no target type 1"));
}

TEST_F(BaseSettings, TheBossSwitchShowsItsButtonsAndOffEmptiesTheBossLists) {
    // The records form a chain: the placement names library entry 40, which names boss type 7 of
    // the catalogue. One placement gives the one boss item expected on the board.
    level.bossInfoConfig->hasBoss = true;
    auto entry = std::make_shared<BossLibObjectConfig>();
    entry->id = 40;
    entry->name = "Dragon";
    entry->bossTypeId = 7;
    level.bossInfoConfig->bossLib.push_back(entry);
    auto placement = std::make_shared<BossObjectConfig>();
    placement->libId = 40;
    placement->coords = {{1, 1}};
    level.bossInfoConfig->bossList.push_back(placement);
    auto skill = std::make_shared<BossSkillConfig>();
    skill->id = 3;
    level.bossInfoConfig->skillLib.push_back(skill);
    OpenLevel();
    EXPECT_TRUE(On(kBase + "bossActiveToggle"));
    EXPECT_TRUE(Active("bttnEditBoss"));
    EXPECT_TRUE(Active("bttnEditSkill"));
    EXPECT_EQ(Manager().BossItems().size(), 1u);

    Click(kBase + "bttnEditBoss");
    auto& library = *LevelEditor::BossLibManager::instance.get();
    EXPECT_TRUE(library.IsShown());
    Click("Editor/BossLib/bttnClose");
    Click(kBase + "bttnEditSkill");
    engine::GameObject& skills = LevelEditor::BossSkillEditManager::instance->Owner();
    EXPECT_EQ(static_cast<size_t>(skills.SiblingIndex()), skills.Parent()->ChildCount() - 1)
        << "the boss skill panel comes to the front";
    // The skill panel was left in front, so the base settings panel is brought back before its
    // toggle is worked.
    Click("Editor/Top/ShowBaseSettingPanel");

    SetToggle(kBase + "bossActiveToggle", false);
    // Taken after switching off and read again after switching on, so the test relies on the panel
    // editing this object in place and not putting a new one in the level.
    const BossInfoConfig& bosses = *Level().bossInfoConfig;
    EXPECT_FALSE(bosses.hasBoss);
    EXPECT_TRUE(bosses.bossList.empty());
    EXPECT_TRUE(bosses.bossLib.empty());
    EXPECT_TRUE(bosses.skillLib.empty());
    EXPECT_TRUE(Manager().BossItems().empty()) << "the boss overlay is redrawn";
    EXPECT_FALSE(Active("bttnEditBoss"));
    EXPECT_FALSE(Active("bttnEditSkill"));

    SetToggle(kBase + "bossActiveToggle", true);
    EXPECT_TRUE(bosses.hasBoss);
    EXPECT_TRUE(bosses.bossLib.empty()) << "switching on restores nothing";
    EXPECT_TRUE(Active("bttnEditBoss"));
}

TEST_F(BaseSettings, EveryLevelShownBringsThePanelToTheFrontAndShowAloneRefreshesNothing) {
    OpenLevel();
    // Siblings later in the list are drawn on top, so the front panel is the one with the highest
    // index, ChildCount() - 1.
    auto front = [](engine::Component& panel) {
        return static_cast<size_t>(panel.Owner().SiblingIndex()) == panel.Owner().Parent()->ChildCount() - 1;
    };
    EXPECT_TRUE(front(Panel()));
    Click("Editor/Top/ShowTerrainSettingPanel");
    EXPECT_FALSE(front(Panel()));
    // Changes the level behind the panel's back. The field still reading "0" after the button is
    // clicked shows that the button only reorders the panels.
    Level().limitCount = 12;
    Click("Editor/Top/ShowBaseSettingPanel");
    EXPECT_TRUE(front(Panel()));
    EXPECT_EQ(Text(kBase + "limitationInput"), "0") << "Show does not refresh";
    // Puts another panel in front first, so that the base settings panel being in front afterwards
    // is the work of NewLevel.
    Click("Editor/Top/ShowTerrainSettingPanel");
    Click("Editor/Top/NewLevel");
    EXPECT_TRUE(front(Panel()));
    EXPECT_EQ(Text(kBase + "limitationInput"), "0");
}

}  // namespace
}  // namespace leveltest

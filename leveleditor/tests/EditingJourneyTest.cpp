// A designer's whole editing journey through the editor's panels and board: from an empty project to a level
// with every layer (terrain, railways with a jump, chips, covers, small and big blocks, surfaces,
// separators, a teleport pair, a boss with a skill, goals, generate libraries), saved and compared byte for
// byte with the golden pair in leveleditor/tests/journey/ (GH_UPDATE_GOLDENS=1 writes them instead). On the
// way: what the panels show for selections that share a value or not, edits reaching every selected cell,
// and that no record keeps pointing at a cell switched off or retyped. Then the saved level is shown again
// through every panel and saved unchanged, and its Lua twin is read back in LuaJIT.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/device/Clock.h"
#include "engine/io/Files.h"
#include "engine/text/Format.h"
#include "framework/Utility.h"
#include "leveleditor/panels/BossLibManager.h"
#include "leveleditor/panels/ChipObjectLibManager.h"
#include "leveleditor/tests/TerrainSettingsFixture.h"
#include "lua/Lua.h"

namespace leveltest {
namespace {

const std::string kRailway = kPanel + "RailwaySetting/";
const std::string kSeparator = kPanel + "SeparatorSetting/";
const std::string kBlocks = kContent + "blockList/blockContainer/";
const std::string kBlockProperties = kContent + "blockPropertyList/blockPropertyContainer/";
const std::string kSurfaces = kContent + "surfaceList/surfaceContainer/";
const std::string kSurfaceProperties = kContent + "surfacePropertyList/surfacePropertyContainer/";
const std::string kCellLibs =
    kContent + "generateLibList/terrainGenerateLibContainer/TerrainGenerateLibItem_";
const std::string kBase = "Editor/Panels/LevelBaseSetting/";
const std::string kGoals = kBase + "levelTargetList/levelTargetContainer/LevelTargetItem_";
const std::string kLibPanel = "Editor/Panels/GenerateLibSetting/";
const std::string kColours = kLibPanel + "initGenerateLibList/initGenerateLibContainer/InitGenerateLibItem_";
const std::string kLibRows = kLibPanel + "libList/libContainer/GenerateLibItem_";
const std::string kChipLib = "Editor/ChipObjectLib/";
const std::string kChipPane = kChipLib + "settingPanel/";
const std::string kChipRows = kChipLib + "chipObjectListView/chipObjectContainer/ChipObjectItem_";
const std::string kBossLib = "Editor/BossLib/";
const std::string kSkillRow = "Editor/Panels/BossSkillEdit/skillsView/skillsContainer/BossSkillObjectItem_0/";
const std::string kPlacement = "Editor/BossSetting/bttnRoot/";

// Where the golden pair lies in the source tree.
std::string GoldenPath(const std::string& name) {
    return std::string(GH_SOURCE_DIR) + "/leveleditor/tests/journey/" + name;
}

// The text equals the golden file (its first differing line shown, the text written beside the test log);
// with GH_UPDATE_GOLDENS=1 the golden file is written instead.
::testing::AssertionResult MatchesGolden(const std::string& name, const std::string& text) {
    const std::string golden = GoldenPath(name);
    const char* update = std::getenv("GH_UPDATE_GOLDENS");
    if (update && std::string(update) == "1") {
        engine::files::WriteAllText(golden, text);
        return ::testing::AssertionSuccess() << "wrote " << golden;
    }
    if (!engine::files::FileExists(golden))
        return ::testing::AssertionFailure() << "no golden file " << golden;
    const std::string expected = engine::files::ReadAllText(golden);
    if (text == expected) return ::testing::AssertionSuccess();
    const std::string out = std::string(GH_BINARY_DIR) + "/Testing/Temporary/journey_" + name;
    engine::files::CreateFolder(std::string(GH_BINARY_DIR) + "/Testing/Temporary");
    engine::files::WriteAllText(out, text);
    std::istringstream a(text), b(expected);
    std::string lineA, lineB;
    int line = 1;
    while (std::getline(a, lineA) && std::getline(b, lineB) && lineA == lineB)
        ++line;
    return ::testing::AssertionFailure()
           << name << " differs from " << golden << " at line " << line << ": got \"" << lineA
           << "\", golden \"" << lineB << "\"; the text is " << out;
}

class EditingJourney : public TerrainSettings {
protected:
    void SetUp() override {
        TerrainSettings::SetUp();
        // Ids of new records come from the clock: a still clock makes them the same every run.
        engine::clock::SetForTest(std::chrono::system_clock::time_point(
            std::chrono::seconds(engine::text::ToUnixSeconds({2018, 6, 6, 0, 0, 1, 0}))));
        VAvivozozo::Utility::ResetIntIds();
        WriteCatalogue("chip_info_config.xml",
                       "<list><chip name=\"Empty\" display_name=\"Empty\"/>"
                       "<chip name=\"simple\" display_name=\"Simple\" color_id=\"3\">"
                       "<enum name=\"kind\" display_name=\"Kind\" default_value=\"b\" value_range=\"a,b\""
                       " display_value_range=\"A,B\"/>"
                       "<int name=\"layer\" display_name=\"Layer\" default_value=\"1\" min_value=\"1\""
                       " max_value=\"5\"/></chip>"
                       "<chip name=\"step_number_can\" display_name=\"Can\">"
                       "<int name=\"const_step_count\" display_name=\"Steps\" default_value=\"5\""
                       " min_value=\"1\" max_value=\"25\"/></chip></list>");
        WriteCatalogue("chip_child_info_config.xml",
                       "<list><c name=\"chain\" display_name=\"Chain\"><int name=\"hp\" display_name=\"HP\""
                       " default_value=\"2\" min_value=\"1\" max_value=\"9\"/></c></list>");
        WriteCatalogue("chip_container_info_config.xml",
                       "<list><c name=\"cage\" display_name=\"Cage\"><int name=\"lock\" display_name=\"Lock\""
                       " default_value=\"1\" min_value=\"1\" max_value=\"3\"/></c></list>");
        WriteCatalogue("block_info_config.xml",
                       "<list><b name=\"wood\" display_name=\"Wood\"><size x=\"1\" y=\"1\"/>"
                       "<int name=\"layer\" display_name=\"Layer\" default_value=\"1\" min_value=\"1\""
                       " max_value=\"5\"/></b>"
                       "<b name=\"crate\" display_name=\"Crate\"><size x=\"2\" y=\"2\"/>"
                       "<int name=\"hp\" display_name=\"HP\" default_value=\"2\" min_value=\"1\""
                       " max_value=\"9\"/></b></list>");
        WriteCatalogue("block_display_priority_config.json", R"({"wood": 1, "crate": 2})");
        WriteCatalogue("surface_info_config.xml",
                       "<list><s name=\"jelly\" display_name=\"Jelly\">"
                       "<enum name=\"thick\" display_name=\"Thick\" default_value=\"1\" value_range=\"1,2\""
                       " display_value_range=\"Thin,Thick\"/></s></list>");
        WriteCatalogue("surface_display_priority_config.json", R"({"jelly": 1})");
        WriteCatalogue("cover_object_config.json",
                       R"([{"id": 21, "type": "moss", "rotation": 0, "display_name": "Moss",
                            "size": {"x": 2, "y": 1}}])");
        WriteCatalogue(
            "separator_object_config.json",
            R"([{"id": 1, "type": "wall", "rotation": 0, "resource": "sep_wall", "display_name": "Wall"},
                           {"id": 2, "type": "fence", "rotation": 90, "resource": "sep_fence",
                            "display_name": "Fence"}])");
        WriteCatalogue(
            "boss_type_info_config.json",
            R"([{"id": 7, "type": "dragon", "size": {"x": 2, "y": 2}, "display_name": "Dragon"}])");
        WriteCatalogue("boss_skill_event_type.xml",
                       "<list><type id=\"11\" display_name=\"Hit\"/><type id=\"12\" display_name=\"Turn\"/>"
                       "</list>");
        WriteCatalogue("boss_skill_entity_type.xml",
                       "<list><type id=\"3\" display_name=\"Chip\"/><type id=\"4\" display_name=\"Block\"/>"
                       "</list>");
        WriteCatalogue("boss_skill_location_type.xml",
                       "<list><type id=\"1\" display_name=\"Random\"/><type id=\"2\" display_name=\"Fixed\"/>"
                       "</list>");
        WriteBaseSettingsCatalogues();
        WriteCatalogue(
            "generate_type_config.xml",
            "<list><type id=\"0\" display_name=\"Rate\"/><type id=\"1\" display_name=\"代码\"/></list>");
        WriteCatalogue(
            "generate_lib_type_config.xml",
            "<list><type id=\"1\" display_name=\"Normal\"/><type id=\"2\" display_name=\"Special\"/>"
            "</list>");
        engine::files::WriteAllText(ConfigFolder() + "/chip_color_config.json",
                                    R"([{"id": 1, "name": "red"}, {"id": 2, "name": "green"},
                                        {"id": 3, "name": "blue"}])");
    }
    void TearDown() override {
        TerrainSettings::TearDown();
        engine::clock::UseSystemClock();
    }

    // The two saved files of level 1.
    std::string SavedJson() { return engine::files::ReadAllText(JsonPath(1, 1)); }
    std::string SavedLua() { return engine::files::ReadAllText(LuaPath(1, 1)); }
    // A fresh player on the same folders, as when the editor is opened again.
    void Reopen() {
        player.reset();
        player = std::make_unique<engine::Player>();
        player->Scenes().Register("LevelEditor",
                                  [](engine::Scene&) { LevelEditor::EditorSceneBuilder::Build(); });
        Open();
    }

    TerrainConfig& Cell(int x, int y) { return *View(x, y)->config(); }
    RailwayTerrainConfig& RailAt(int x, int y) { return *View(x, y)->railway(); }
    std::string Id(int32_t id) { return std::to_string(id); }
    bool Visible(const std::string& path) { return ui.Visible(path); }

    // Every teleport and rail-jump partner a cell's record names is a cell that is on (with a railway record
    // for a jump) and names that cell back.
    void ExpectPairingsPointAtLiveRecords() {
        for (const auto& r : Level().gts)
            ExpectPartnerBack(*r);
        for (const auto& r : Level().rts) {
            ExpectPartnerBack(*r);
            if (r->rt.GreaterEqualsThanZero()) {
                RailwayTerrainConfig* landing = View(r->rt.x, r->rt.y)->railway();
                ASSERT_NE(landing, nullptr) << r->c.ToString() << " jumps to a cell with no railway record";
                EXPECT_EQ(landing->rts, r->c);
            }
            if (r->rts.GreaterEqualsThanZero()) {
                RailwayTerrainConfig* source = View(r->rts.x, r->rts.y)->railway();
                ASSERT_NE(source, nullptr) << r->c.ToString() << " lands from a cell with no railway record";
                EXPECT_EQ(source->rt, r->c);
            }
        }
    }
    void ExpectPartnerBack(const TerrainConfig& r) {
        if (r.t.GreaterEqualsThanZero()) {
            ASSERT_NE(View(r.t.x, r.t.y)->config(), nullptr)
                << r.c.ToString() << " teleports to a cell that is off";
            EXPECT_EQ(View(r.t.x, r.t.y)->config()->ts, r.c);
        }
        if (r.ts.GreaterEqualsThanZero()) {
            ASSERT_NE(View(r.ts.x, r.ts.y)->config(), nullptr)
                << r.c.ToString() << " is reached from a cell that is off";
            EXPECT_EQ(View(r.ts.x, r.ts.y)->config()->t, r.c);
        }
    }

    void BaseSettingsStep();
    void TerrainStep();
    void ChipObjectsStep();
    void CellsStep();
    void RailwayStep();
    void BlocksAndSurfacesStep();
    void CoversSeparatorsAndTeleportsStep();
    void SwitchedOffAndRetypedCellsStep();
    void GenerateLibrariesStep();
    void BossStep();
};

// The board is 6 columns by 5 rows:
//   row 4  big crate (0,4)(1,4)  .      boss (3,4)(4,4)   off (5,4)
//   row 3  big crate (0,3)(1,3)  .      boss (3,3)(4,3)   .
//   row 2  gravity left (0,2)  wood (1,2)(2,2)  jelly (3,2)  moss cover (4,2)(5,2)
//   row 1  gravity left (0,1)  apples with flags and libraries (1,1)(2,1)(3,1)  step can (4,1)  .
//   row 0  railway (0,0)->(2,0) jump, platform (1,0)   teleport (3,0)==>(4,0)   separators on (5,0)

void EditingJourney::BaseSettingsStep() {
    ASSERT_TRUE(ui.Slide(kBase + "rowSlider", 5)) << ui.Why();
    Frames(1);
    ASSERT_TRUE(ui.Slide(kBase + "colSlider", 6)) << ui.Why();
    Frames(1);
    EXPECT_EQ(Level().h, 5);
    EXPECT_EQ(Level().w, 6);
    ASSERT_NE(View(5, 4), nullptr) << "the board is rebuilt at the new size";
    Choose(kBase + "limitationDropdown", "Time");
    Type(kBase + "limitationInput", "30");
    Type(kBase + "chargeCoeInput", "1.5");
    Click(kBase + "difficultyButton");
    Pick("2");
    EXPECT_EQ(Text(kBase + "difficultyButton/difficultyText"), "Hard");
    Choose(kBase + "levelBgDropdown", "Sea");
    Click(kBase + "addTargetButton");
    Click(kBase + "addTargetButton");
    Choose(kGoals + "0/typeDropdown", "Clear");
    Choose(kGoals + "0/objectDropdown", "Ice");
    Type(kGoals + "0/countInput", "12");
    Type(kGoals + "1/countInput", "5");
    SetToggle(kGoals + "1/generateToggle", true);
    SetToggle(kBase + "bossActiveToggle", true);
    EXPECT_TRUE(Visible(kBase + "bttnEditBoss"));
}

void EditingJourney::TerrainStep() {
    Click("Editor/Top/ShowTerrainSettingPanel");
    // A snake over every cell but (5,4), each entered once.
    std::vector<std::pair<int, int>> path;
    for (int y = 0; y < 5; ++y)
        for (int i = 0; i < 6; ++i)
            if (int x = y % 2 ? 5 - i : i; !(x == 5 && y == 4)) path.emplace_back(x, y);
    Drag(path);
    ASSERT_EQ(Selection().size(), 29u);
    EXPECT_FALSE(On(kPanel + "ActiveToggle"));
    EXPECT_FALSE(Visible(kPanel + "ContentSetting"));
    SetToggle(kPanel + "ActiveToggle", true);
    EXPECT_EQ(Level().gts.size(), 29u);
    EXPECT_TRUE(Visible(kPanel + "ContentSetting"));
    EXPECT_EQ(Text(kPanel + "terrainCoord"), "--");

    // One cell on and one off: the mixed form, and showing it switches nothing.
    const std::string before = Saved();
    Select({{5, 3}, {5, 4}});
    EXPECT_FALSE(On(kPanel + "ActiveToggle"));
    EXPECT_FALSE(Visible(kPanel + "ContentSetting"));
    EXPECT_EQ(Saved(), before);
    ClickCell(5, 3);
    EXPECT_EQ(Text(kPanel + "terrainCoord"), "(5,3)");
    EXPECT_TRUE(On(kPanel + "ActiveToggle"));
}

void EditingJourney::ChipObjectsStep() {
    // The chip edit button opens the library at the chip object the caption shows ("Empty").
    ClickCell(1, 1);
    EXPECT_EQ(Caption(kContent + "chipSelect"), "Empty");
    Click(kContent + "EditChip");
    ASSERT_TRUE(LevelEditor::ChipObjectLibManager::instance->IsShown());
    EXPECT_FALSE(ui.Click(kContent + "chipSelect")) << "the panels behind the dialog are covered";

    Click(kChipLib + "addChipObjectButton");
    Pick("simple");
    Type(kChipPane + "chipDisplayNameInput", "Apple \"red\"");
    Choose(kChipPane + "chipPropertyList/chipPropertyContainer/PropertyItem_Enum_0/dropdown", "A");
    Click(kChipPane + "addBuffButton");
    Pick("chain");
    Click(kChipPane + "buffList/buffContainer/TypeItem_0/EditButton");
    Type(kChipPane + "buffPropertyList/buffPropertyContainer/PropertyItem_Int_0/input", "4");
    Click(kChipPane + "addContainerButton");
    Pick("cage");
    Click(kChipLib + "addChipObjectButton");
    Pick("step_number_can");
    Type(kChipPane + "chipDisplayNameInput", "Tin can");
    Click(kChipLib + "closeButton");
    EXPECT_FALSE(LevelEditor::ChipObjectLibManager::instance->IsShown());
    ASSERT_EQ(Level().chips.size(), 3u);
    EXPECT_EQ(Level().chips[1]->name, "Apple \"red\"");
    EXPECT_NE(Level().chips[1]->id, Level().chips[2]->id);
}

void EditingJourney::CellsStep() {
    const std::string apple = Id(Level().chips[1]->id), can = Id(Level().chips[2]->id);
    Select({{1, 1}, {2, 1}, {3, 1}});
    Click(kContent + "chipSelect");
    EXPECT_EQ(Picker().Keys(), (std::vector<std::string>{"0", apple, can}));
    Pick(apple);
    for (int x : {1, 2, 3})
        EXPECT_EQ(View(x, 1)->chipId(), Level().chips[1]->id) << x;
    ClickCell(4, 1);
    Click(kContent + "chipSelect");
    Pick(can);
    ASSERT_TRUE(Visible(kContent + "stepCount"));
    EXPECT_EQ(Text(kContent + "stepCount/stepCountInputField/Text"), "5");
    TypeSteps("12");
    EXPECT_EQ(View(4, 1)->stepCount(), 12);

    // Chips: shared shows the name, mixed shows "--" and hides the step count.
    Select({{3, 1}, {4, 1}});
    EXPECT_EQ(Caption(kContent + "chipSelect"), "--");
    EXPECT_FALSE(Visible(kContent + "stepCount"));
    Select({{1, 1}, {2, 1}});
    EXPECT_EQ(Caption(kContent + "chipSelect"), "Apple \"red\"");

    // Flags on the apples: each edit reaches every selected cell.
    SetToggle(kContent + "puddingToggle", true);
    EXPECT_TRUE(View(1, 1)->isPuddingReceivingPoint());
    EXPECT_TRUE(View(2, 1)->isPuddingReceivingPoint());
    ClickCell(2, 1);
    SetToggle(kContent + "ladybirdToggle", true);
    SetToggle(kContent + "PropGeneOnLevelStartToggle", true);
    ClickCell(3, 1);
    SetToggle(kContent + "SkillSpawnToggle", true);
    ClickCell(1, 1);
    SetToggle(kContent + "GlassWindowToggle", true);
    const std::string before = Saved();
    Select({{1, 1}, {3, 1}});
    EXPECT_FALSE(On(kContent + "puddingToggle")) << "not every cell has it";
    EXPECT_FALSE(On(kContent + "SkillSpawnToggle"));
    EXPECT_TRUE(On(kContent + "GlassWindowToggle")) << "the first cell's flag";
    Select({{1, 1}, {2, 1}});
    EXPECT_TRUE(On(kContent + "puddingToggle"));
    EXPECT_EQ(Saved(), before) << "showing selections changes nothing";

    // Gravity for the left column, the mixed caption beside it.
    Select({{0, 1}, {0, 2}});
    Click(kContent + "gravitySelect");
    Pick("4");
    EXPECT_EQ(Caption(kContent + "gravitySelect"), "Left");
    EXPECT_EQ(Cell(0, 1).g, 4);
    EXPECT_EQ(Cell(0, 2).g, 4);
    Select({{0, 1}, {1, 1}});
    EXPECT_EQ(Caption(kContent + "gravitySelect"), "--");
}

void EditingJourney::RailwayStep() {
    Select({{0, 0}, {1, 0}, {2, 0}});
    Choose(kContent + "terrainType", "Railway");
    EXPECT_EQ(Level().rts.size(), 3u);
    EXPECT_TRUE(Visible(kContent + "railwaySetting"));
    Select({{0, 0}, {1, 0}});
    Click(kRailway + "setRight");
    EXPECT_EQ(RailAt(0, 0).dir, 3);
    EXPECT_EQ(RailAt(1, 0).dir, 3);
    ClickCell(2, 0);
    Click(kRailway + "setUp");
    ClickCell(1, 0);
    SetToggle(kRailway + "setPlatform", true);
    ASSERT_NE(RailAt(1, 0).p, nullptr);
    Select({{0, 0}, {2, 0}});
    Click(kRailway + "setJump");
    ClickCell(0, 0);
    Choose(kRailway + "setColor", "Blue");
    EXPECT_EQ(RailAt(0, 0).rt, (Coord{2, 0}));
    EXPECT_EQ(RailAt(2, 0).rts, (Coord{0, 0}));
    EXPECT_EQ(RailAt(2, 0).tsc.value_or(""), "blue");
}

void EditingJourney::BlocksAndSurfacesStep() {
    // A small block on two cells, its property edited once for both.
    Select({{1, 2}, {2, 2}});
    Click(kContent + "AddBlock");
    Pick("wood");
    Click(kBlocks + "TypeItem_0/EditButton");
    Type(kBlockProperties + "PropertyItem_Int_0/input", "3");
    for (int x : {1, 2}) {
        ASSERT_EQ(Cell(x, 2).p->uppers.size(), 1u);
        EXPECT_EQ(*Cell(x, 2).p->uppers[0]->ps.Find("layer"), "3") << x;
    }
    EXPECT_NE(Cell(1, 2).p->uppers[0], Cell(2, 2).p->uppers[0]) << "each cell its own record";

    // A big block on a 2 x 2 square, selected in no particular order.
    Select({{1, 4}, {0, 3}, {1, 3}, {0, 4}});
    Click(kContent + "AddBlock");
    EXPECT_EQ(Picker().Keys(), (std::vector<std::string>{"wood", "crate"}));
    Pick("crate");
    Click(kBlocks + "TypeItem_0/EditButton");
    Type(kBlockProperties + "PropertyItem_Int_0/input", "4");
    ASSERT_EQ(Level().bigBlocks.size(), 1u);
    EXPECT_EQ(Level().bigBlocks[0]->coords, (std::vector<Coord>{{0, 3}, {1, 3}, {0, 4}, {1, 4}}));
    EXPECT_EQ(*Level().bigBlocks[0]->ps.Find("hp"), "4");

    ClickCell(3, 2);
    Click(kContent + "AddSurface");
    Pick("jelly");
    Click(kSurfaces + "TypeItem_0/EditButton");
    Choose(kSurfaceProperties + "PropertyItem_Enum_0/dropdown", "Thick");
    ASSERT_EQ(Cell(3, 2).p->lowers.size(), 1u);
    EXPECT_EQ(*Cell(3, 2).p->lowers[0]->ps.Find("thick"), "2");
}

void EditingJourney::CoversSeparatorsAndTeleportsStep() {
    Select({{4, 2}, {5, 2}});
    Click(kContent + "coverSelect");
    Pick("21");
    EXPECT_EQ(Caption(kContent + "coverSelect"), "Moss");
    EXPECT_FALSE(ui.Interactable(kContent + "coverSelect"));

    ClickCell(5, 0);
    Click(kSeparator + "add_up");
    Pick("1");
    Click(kSeparator + "add_right");
    Pick("2");
    ASSERT_EQ(Level().separators.size(), 2u);

    Select({{3, 0}, {4, 0}});
    EXPECT_EQ(Text(kContent + "transportText"), "Set Teleport");
    Click(kContent + "transportSelect");
    EXPECT_EQ(Text(kContent + "transportText"), "(3,0)==>(4,0)");
    Select({{4, 0}, {3, 0}});
    EXPECT_EQ(Text(kContent + "transportText"), "(3,0)==>(4,0)") << "the pair seen from its end";
}

// Cells switched off or given another type take their pairings with them: a teleport pair or a rail jump
// from (2,3) to (2,4), either end switched off or retyped, leaves the other end with no pairing and no
// record of the level pointing at a cell that is off or at a record that does not point back.
void EditingJourney::SwitchedOffAndRetypedCellsStep() {
    struct Case {
        const char* what;
        bool jump;     // a rail jump, else a teleport pair
        int changedY;  // the end changed: 3 the entrance or source, 4 the exit or landing
        bool off;      // switched off, else retyped
    };
    const Case cases[] = {
        {"a teleport's entrance switched off", false, 3, true},
        {"a teleport's exit switched off", false, 4, true},
        {"a teleport's entrance retyped", false, 3, false},
        {"a teleport's exit retyped", false, 4, false},
        {"a jump's source switched off", true, 3, true},
        {"a jump's landing switched off", true, 4, true},
        {"a jump's source retyped", true, 3, false},
        {"a jump's landing retyped", true, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The type list shows the first selected cell's type, so each cell is retyped on its own.
        for (int y : {3, 4}) {
            ClickCell(2, y);
            if (c.jump) Choose(kContent + "terrainType", "Railway");
        }
        Select({{2, 3}, {2, 4}});
        Click(c.jump ? kRailway + "setJump" : kContent + "transportSelect");
        ASSERT_EQ(c.jump ? RailAt(2, 3).rt : Cell(2, 3).t, (Coord{2, 4}));

        ClickCell(2, c.changedY);
        if (c.off)
            SetToggle(kPanel + "ActiveToggle", false);
        else
            Choose(kContent + "terrainType", c.jump ? "Ground" : "Railway");
        const TerrainConfig& kept = Cell(2, 7 - c.changedY);
        EXPECT_EQ(kept.t, (Coord{-1, -1}));
        EXPECT_EQ(kept.ts, (Coord{-1, -1}));
        if (const auto* rail = dynamic_cast<const RailwayTerrainConfig*>(&kept)) {
            EXPECT_EQ(rail->rt, (Coord{-1, -1}));
            EXPECT_EQ(rail->rts, (Coord{-1, -1}));
        }
        ExpectPairingsPointAtLiveRecords();

        // Both cells back to plain ground cells for the next case.
        for (int y : {3, 4}) {
            ClickCell(2, y);
            if (!View(2, y)->isActive()) SetToggle(kPanel + "ActiveToggle", true);
            if (Cell(2, y).type != "ground") Choose(kContent + "terrainType", "Ground");
        }
    }
    EXPECT_EQ(Level().rts.size(), 3u);
}

void EditingJourney::GenerateLibrariesStep() {
    Click("Editor/Top/ShowGenerateLibPanel");
    SetToggle(kColours + "0", true);
    SetToggle(kColours + "2", true);
    for (int i = 0; i < 3; ++i)
        Click(kLibPanel + "addLibButton");
    ASSERT_EQ(Level().gls.size(), 3u);
    Type(kLibRows + "0/titleInput", "Fruit");
    Type(kLibRows + "1/titleInput", "Big \"bombs\"");
    Choose(kLibRows + "1/typeDropdown", "Special");

    // Entries come from the chip object library as a picker: only a "simple" chip object becomes one.
    Click(kLibRows + "0/addItemButton");
    ASSERT_TRUE(LevelEditor::ChipObjectLibManager::instance->IsShown());
    Click(kChipRows + "1/selectButton");
    EXPECT_FALSE(LevelEditor::ChipObjectLibManager::instance->IsShown());
    Click(kLibRows + "0/addItemButton");
    Click(kChipRows + "2/selectButton");
    ASSERT_EQ(Level().gls[0]->objects.size(), 1u) << "the step can is no simple chip";
    const std::string entry = kLibRows + "0/itemList/itemContainer/GenerateLibOjbectItem_0/";
    Choose(entry + "typeDropdown", "代码");
    Type(entry + "conditionInput", "score>10");
    Type(entry + "conditionInput2", "50");
    Type(entry + "maxCountInput", "4");
    Click(kLibRows + "1/addItemButton");
    Click(kChipRows + "1/selectButton");

    // The apples take all three libraries; the second is moved up, the third deleted from the level.
    const int32_t fruit = Level().gls[0]->id, bombs = Level().gls[1]->id, spare = Level().gls[2]->id;
    Click("Editor/Top/ShowTerrainSettingPanel");
    Select({{1, 1}, {2, 1}, {3, 1}});
    for (int32_t lib : {fruit, bombs, spare}) {
        Click(kContent + "AddGenerateLib");
        Pick(Id(lib));
    }
    Click(kCellLibs + "1/UpButton");
    for (int x : {1, 2, 3})
        EXPECT_EQ(Cell(x, 1).gls, (std::vector<int32_t>{bombs, fruit, spare})) << x;
    ClickCell(3, 1);
    Click(kCellLibs + "0/DeleteButton");
    EXPECT_EQ(Cell(3, 1).gls, (std::vector<int32_t>{fruit, spare}));
    Click("Editor/Top/ShowGenerateLibPanel");
    Click(kLibRows + "2/deleteLibButton");
    Frames(1);
    ASSERT_EQ(Level().gls.size(), 2u);
    EXPECT_EQ(Cell(1, 1).gls, (std::vector<int32_t>{bombs, fruit}));
    EXPECT_EQ(Cell(2, 1).gls, (std::vector<int32_t>{bombs, fruit}));
    EXPECT_EQ(Cell(3, 1).gls, (std::vector<int32_t>{fruit}));
    EXPECT_TRUE(Shown(View(3, 1)->GeneratorIcon.get()));
}

void EditingJourney::BossStep() {
    // A skill that puts a chip on two fixed cells, taken from the board while the skill panel is in front.
    Click("Editor/Top/ShowBaseSettingPanel");
    Click(kBase + "bttnEditSkill");
    Click("Editor/Panels/BossSkillEdit/bttnAddSkill");
    Type(kSkillRow + "inputFieldName", "Fire \"rain\"");
    Click(kSkillRow + "bttnSelecteEntity");
    Pick("simple");
    Type(kSkillRow + "entityPsView/entityPsContainer/PropertyItem_Int_1/input", "2");
    Choose(kSkillRow + "dropdownLocationType", "Fixed");
    SetToggle(kSkillRow + "toggleAvoidProp", true);
    Select({{2, 1}, {1, 1}});
    Click(kSkillRow + "bttnSelectLocation");
    ASSERT_EQ(Level().bossInfoConfig->skillLib.size(), 1u);
    const BossSkillConfig& skill = *Level().bossInfoConfig->skillLib[0];
    EXPECT_EQ(skill.locationConfig->coords, (std::vector<Coord>{{2, 1}, {1, 1}}));

    // A boss of the dragon type whose trigger event casts it.
    Click("Editor/Top/ShowBaseSettingPanel");
    Click(kBase + "bttnEditBoss");
    Click(kBossLib + "bttnAddBoss");
    Pick("7");
    Type(kBossLib + "settingPanel/inputFieldDisplayName", "Red dragon");
    Type(kBossLib + "settingPanel/inputFieldLife", "300");
    Click(kBossLib + "settingPanel/bttnAddTriggerEvent");
    const std::string event =
        kBossLib + "settingPanel/triggerEventListView/triggerEventListContainer/BossSkillEventObjectItem_0/";
    Choose(event + "dropdownType", "Turn");
    Type(event + "inputFieldCondition", "3");
    Click(event + "bttnSelectSkill");
    Pick(Id(skill.id));
    Click(kBossLib + "bttnClose");

    // Placed on a 2 x 2 square through the placement control.
    Click("Editor/Top/ShowTerrainSettingPanel");
    Select({{4, 4}, {3, 3}, {4, 3}, {3, 4}});
    EXPECT_EQ(Text(kPlacement + "bttnSelectBoss/Text"), "设置Boss");
    Click(kPlacement + "bttnSelectBoss");
    Pick(Id(Level().bossInfoConfig->bossLib[0]->id));
    EXPECT_EQ(Text(kPlacement + "bttnSelectBoss/Text"), "Red dragon");
    ASSERT_EQ(Level().bossInfoConfig->bossList.size(), 1u);
    EXPECT_EQ(Level().bossInfoConfig->bossList[0]->coords,
              (std::vector<Coord>{{3, 3}, {4, 3}, {3, 4}, {4, 4}}));
    ClickCell(5, 3);
    EXPECT_EQ(Text(kPlacement + "bttnSelectBoss/Text"), "设置Boss");
    ClickCell(4, 4);
    EXPECT_EQ(Text(kPlacement + "bttnSelectBoss/Text"), "Red dragon");
}

TEST_F(EditingJourney, ADesignerBuildsALevelWithEveryLayerAndSavesTheGoldenPair) {
    Open();  // an empty project: a new level 1
    ASSERT_EQ(Level().id, 1);
    BaseSettingsStep();
    TerrainStep();
    ChipObjectsStep();
    CellsStep();
    RailwayStep();
    BlocksAndSurfacesStep();
    CoversSeparatorsAndTeleportsStep();
    SwitchedOffAndRetypedCellsStep();
    GenerateLibrariesStep();
    BossStep();
    ExpectPairingsPointAtLiveRecords();
    Save();
    EXPECT_FALSE(TipsShown()) << Text("Editor/Tips/tipsText");
    EXPECT_TRUE(MatchesGolden("level_1.json", SavedJson()));
    EXPECT_TRUE(MatchesGolden("level_1.lua", SavedLua()));
    EXPECT_FALSE(log.Contains("Error")) << "no panel failed on the way";
}

// The saved level opened again and shown through every panel and dialog, with selections of one and of
// many cells of every layer, is saved back byte for byte.
TEST_F(EditingJourney, ShowingTheSavedLevelEverywhereChangesNothing) {
    engine::files::WriteAllText(JsonPath(1, 1), engine::files::ReadAllText(GoldenPath("level_1.json")));
    Open();
    Click("Editor/Top/ShowTerrainSettingPanel");
    const std::vector<std::vector<Coord>> selections = {
        {{0, 0}},         {{2, 0}, {0, 0}}, {{1, 0}},
        {{3, 0}, {4, 0}}, {{5, 0}},         {{1, 1}, {2, 1}, {3, 1}},
        {{4, 1}},         {{0, 1}, {0, 2}}, {{1, 2}, {2, 2}},
        {{3, 2}},         {{4, 2}, {5, 2}}, {{0, 3}, {1, 4}},
        {{3, 3}, {4, 4}}, {{5, 4}, {5, 3}}};
    for (const auto& cells : selections) {
        Select(cells);
        if (ui.Exists(kBlocks + "TypeItem_0") && ui.Visible(kBlocks + "TypeItem_0"))
            Click(kBlocks + "TypeItem_0/EditButton");
        if (ui.Exists(kSurfaces + "TypeItem_0") && ui.Visible(kSurfaces + "TypeItem_0"))
            Click(kSurfaces + "TypeItem_0/EditButton");
    }
    ClickCell(1, 1);
    EXPECT_EQ(Caption(kContent + "chipSelect"), "Apple \"red\"");
    Click(kContent + "EditChip");
    Click(kChipRows + "1/editButton");
    Click(kChipPane + "buffList/buffContainer/TypeItem_0/EditButton");
    Click(kChipPane + "containerList/containerContainer/TypeItem_0/EditButton");
    Click(kChipLib + "closeButton");
    Click("Editor/Top/ShowBaseSettingPanel");
    Click(kBase + "bttnEditBoss");
    Click(kBossLib + "bossListView/bossListContainer/BossLibObjectItem_0/editButton");
    Click(kBossLib + "bttnClose");
    Click(kBase + "bttnEditSkill");
    Click("Editor/Top/ShowGenerateLibPanel");
    Save();
    EXPECT_EQ(SavedJson(), engine::files::ReadAllText(GoldenPath("level_1.json")));
    EXPECT_EQ(SavedLua(), engine::files::ReadAllText(GoldenPath("level_1.lua")));

    // And once more after a fresh start of the editor on the saved files.
    Reopen();
    Save();
    EXPECT_EQ(SavedJson(), engine::files::ReadAllText(GoldenPath("level_1.json")));
}

// A boss stands on live cells: switching off one cell of its square removes the placement whole (its
// other cells show the free label again), while retyping a cell under it keeps the placement.
TEST_F(EditingJourney, SwitchingOffACellUnderABossRemovesItsPlacement) {
    engine::files::WriteAllText(JsonPath(1, 1), engine::files::ReadAllText(GoldenPath("level_1.json")));
    Open();
    Click("Editor/Top/ShowTerrainSettingPanel");
    ASSERT_EQ(Level().bossInfoConfig->bossList.size(), 1u);

    ClickCell(4, 3);
    Choose(kContent + "terrainType", "Railway");
    EXPECT_EQ(Level().bossInfoConfig->bossList.size(), 1u) << "a retyped cell is still a live cell";
    EXPECT_EQ(Text(kPlacement + "bttnSelectBoss/Text"), "Red dragon");

    ClickCell(3, 3);
    SetToggle(kPanel + "ActiveToggle", false);
    EXPECT_TRUE(Level().bossInfoConfig->bossList.empty());
    ClickCell(4, 4);
    EXPECT_EQ(Text(kPlacement + "bttnSelectBoss/Text"), "设置Boss");
    Save();
    EXPECT_EQ(SavedJson().find("\"libId\""), std::string::npos) << "no placement saved";
}

// The golden twin (which the journey's save equals) loads in LuaJIT as a text chunk in an empty environment
// and reads back as the level the designer built: a few values of every layer.
TEST(EditingJourneyTwin, ReadsBackInLuaJITAsTheLevelBuilt) {
    lua::ScriptReader reader;
    lua::State state(reader);
    state.SetGlobal("twin", engine::files::ReadAllText(GoldenPath("level_1.lua")));
    state.DoString("local chunk = assert(loadstring(twin, 'level_1')) setfenv(chunk, {}) level = chunk()",
                   "load");
    // Helpers over the loaded table: the cell record at (x, y) and the chip object named by a cell.
    state.DoString(R"(
        function cell(x, y)
          for _, list in ipairs({level.gts, level.rts}) do
            for _, r in ipairs(list) do if r.c.x == x and r.c.y == y then return r end end
          end
          return nil
        end
        function chip(id)
          for _, c in ipairs(level.chips) do if c.id == id then return c end end
        end
        function lib(id)
          for _, l in ipairs(level.gls) do if l.id == id then return l end end
        end
        function eval(expression) return tostring(assert(loadstring('return ' .. expression))()) end
    )",
                   "helpers");
    lua::Function eval = state.GetFunction("eval");
    struct Case {
        const char* expression;
        const char* value;
    };
    const Case cases[] = {
        // base settings and goals
        {"level.w .. 'x' .. level.h", "6x5"},
        {"level.limit .. ' ' .. level.limitCount", "2 30"},
        {"level.chargeCoe .. ' ' .. level.difficulty .. ' ' .. level.bg", "1.5 2 sea"},
        {"#level.targets .. ' ' .. level.targets[1].type_name .. ' ' .. level.targets[1].display_name",
         "2 Clear Ice"},
        {"level.targets[1].count .. ' ' .. tostring(level.targets[2].arriveNoGenerate)", "12 true"},
        // terrain, flags and gravity
        {"#level.gts .. ' ' .. #level.rts", "26 3"},
        {"tostring(cell(5, 4))", "nil"},
        {"cell(0, 1).g .. ' ' .. cell(0, 2).g .. ' ' .. cell(1, 1).g", "4 4 2"},
        {"tostring(cell(1, 1).ps.pudding ~= nil and cell(2, 1).ps.pudding ~= nil)", "true"},
        // railways
        {"cell(0, 0).dir .. ' ' .. cell(2, 0).dir", "3 1"},
        {"cell(0, 0).rt.x .. ',' .. cell(0, 0).rt.y .. ' ' .. cell(0, 0).tc", "2,0 blue"},
        {"cell(2, 0).rts.x .. ' ' .. cell(2, 0).tsc", "0 blue"},
        {"cell(1, 0).p.type .. ' ' .. tostring(cell(0, 0).p)", "railwayplatform nil"},
        // chips
        {"chip(cell(1, 1).p.chip).name", "Apple \"red\""},
        {"chip(cell(1, 1).p.chip).config.ps.kind .. ' ' .. chip(cell(1, 1).p.chip).config.ps.color_id",
         "a 3"},
        {"chip(cell(1, 1).p.chip).config.attachs[1].type .. ' ' .. chip(cell(1, "
         "1).p.chip).config.attachs[1].ps.hp",
         "chain 4"},
        {"chip(cell(1, 1).p.chip).config.containers[1].type", "cage"},
        {"chip(cell(4, 1).p.chip).config.type", "step_number_can"},
        // blocks, surfaces, covers, separators, teleports
        {"cell(1, 2).p.uppers[1].type .. ' ' .. cell(2, 2).p.uppers[1].ps.layer", "wood 3"},
        {"level.bigBlocks[1].type .. ' ' .. level.bigBlocks[1].ps.hp .. ' ' .. #level.bigBlocks[1].coords",
         "crate 4 4"},
        {"cell(3, 2).p.lowers[1].type .. ' ' .. cell(3, 2).p.lowers[1].ps.thick", "jelly 2"},
        {"level.covers[1].id .. ' ' .. level.covers[1].sizeX .. 'x' .. level.covers[1].sizeY", "21 2x1"},
        {"#level.separators .. ' ' .. level.separators[1].id .. ' ' .. level.separators[2].rotation",
         "2 1 90"},
        {"cell(3, 0).t.x .. ',' .. cell(3, 0).t.y .. ' ' .. cell(4, 0).ts.x", "4,0 3"},
        // generate libraries
        {"#level.gls .. ' ' .. lib(cell(1, 1).gls[2]).name .. ' ' .. lib(cell(1, 1).gls[1]).name",
         "2 Fruit Big \"bombs\""},
        {"table.concat(level.initGL, ',')", "1,3"},
        {"lib(cell(3, 1).gls[1]).objects[1].cond .. ' ' .. lib(cell(3, 1).gls[1]).objects[1].count",
         "score>10 4"},
        // the boss with its skill
        {"tostring(level.bossInfoConfig.hasBoss) .. ' ' .. level.bossInfoConfig.bossLib[1].name",
         "true Red dragon"},
        {"level.bossInfoConfig.bossLib[1].life .. ' ' .. level.bossInfoConfig.bossLib[1].bossTypeId",
         "300 7"},
        {"level.bossInfoConfig.bossLib[1].skillEventList[1].skillId == level.bossInfoConfig.skillLib[1].id",
         "true"},
        {"level.bossInfoConfig.skillLib[1].displayName .. ' ' .. "
         "level.bossInfoConfig.skillLib[1].entityConfig.type",
         "Fire \"rain\" simple"},
        {"#level.bossInfoConfig.skillLib[1].locationConfig.coords", "2"},
        {"level.bossInfoConfig.bossList[1].coords[4].x .. ',' .. "
         "level.bossInfoConfig.bossList[1].coords[4].y",
         "4,4"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(eval.Invoke<std::string>(std::string(c.expression)).value_or("<error>"), c.value)
            << c.expression;
}

}  // namespace
}  // namespace leveltest

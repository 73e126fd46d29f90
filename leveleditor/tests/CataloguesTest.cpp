// The editor catalogues: what InitConfig reads from where and in which order, where each failure stops and
// what it keeps, and the look-ups the panels use.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <string>

#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/io/Files.h"
#include "leveleditor/tests/EditorFolderFixture.h"

using LevelEditor::LevelEditorDataManager;
namespace files = engine::files;

namespace {

// Writes a small, complete set of catalogue files, runs InitConfig on the store and compares what
// was loaded, logged or thrown. Tests replace or delete single files between SetUp and InitConfig,
// so the rest stays loadable and a failure belongs to one file. InitConfig goes through the info
// lists, the type lists, the templates and priorities, and then the maps made from the lists; the
// failure table relies on that order and on the order of the two key arrays. Results stay in the
// store even after an error, and a second InitConfig call finds them there. A log capture has to
// exist before the call whose messages it checks.
const char* const kInfoLists[] = {
    "chip_container_info_config", "chip_child_info_config", "chip_info_config",  "block_info_config",
    "surface_info_config",        "terrain_info_config",    "color_info_config", "level_bg_config"};
// The position matters: the failure test pairs entry i with the i-th vector of the store, so both
// arrays have to change together.
const char* const kTypeLists[] = {
    "generate_type_config",   "generate_lib_type_config", "target_type_config",
    "limitation_type_config", "difficulty_type_config",   "boss_skill_event_type",
    "boss_skill_entity_type", "boss_skill_location_type", "level_type_config"};

// Holds what the reader must accept or skip: comments, the unknown element "note", the unknown
// attribute "other", a leading space or plus sign in whole numbers (" -1" gives -1, "+25" gives
// 25) and an exponent ("1e1" gives 10). "Empty" has neither properties nor a size.
const char* const kChipInfo = R"(<?xml version="1.0" encoding="utf-8"?>
<list>
  <!-- ignored -->
  <chip name="Empty" display_name="Empty"/>
  <chip name="simple" display_name="Simple" main_property="color" child_property="" color_id="">
    <enum name="color" display_name="Colour" default_value="1" value_range="1,2,3" display_value_range="R,G,B"/>
  </chip>
  <chip name="step_number_can" display_name="Step can" main_property="" color_id="4" other="x">
    <int name="const_step_count" display_name="Steps" default_value="5" min_value=" -1" max_value="+25"/>
    <note/>
    <float name="speed" display_name="Speed" default_value="0.5" min_value="0.25" max_value="1e1"/>
    <size x="1" y="2"/>
  </chip>
</list>)";

class Catalogues : public leveltest::EditorFolderTest {
protected:
    // The loops write a plain version of every list first and the calls after them replace some;
    // the other way round, the plain versions would overwrite the special ones.
    void SetUp() override {
        EditorFolderTest::SetUp();
        // The chip colours are written straight into this folder at the end, apart from the files
        // that go through WriteCatalogue.
        files::CreateFolder(ConfigFolder());
        for (const char* key : kInfoLists)
            WriteCatalogue(std::string(key) + ".xml",
                           "<list><entry name=\"" + std::string(key) + "_a\" display_name=\"A\"/></list>");
        WriteCatalogue("chip_info_config.xml", kChipInfo);
        // "red" has three parts and "blue" a fourth, 0.3, which the expected colour ignores: both
        // end up with alpha 1.
        WriteCatalogue("color_info_config.xml",
                       "<list><color name=\"red\" display_name=\"Red\" main_property=\"1,0.5,0\"/>"
                       "<color name=\"blue\" main_property=\"0,0,1,0.3\"/></list>");
        WriteCatalogue("level_bg_config.xml", "<list><bg name=\"forest\"/><bg name=\"sea\"/></list>");
        // The second type has spaces around its id and no display name, so it tests both the
        // trimming and the absent attribute.
        for (const char* key : kTypeLists)
            WriteCatalogue(
                std::string(key) + ".xml",
                "<list><type id=\"1\" display_name=\"One\"/>\n<!-- c --><type id=\" 2 \"/></list>");
        WriteCatalogue(
            "level_type_config.xml",
            "<list><type id=\"1\" display_name=\"Normal\"/><type id=\"2\" display_name=\"Activity\"/>"
            "<type id=\"3\" display_name=\"Other\"/></list>");
        // The same id twice, to show that the first entry answers and the second is only reported.
        WriteCatalogue(
            "difficulty_type_config.xml",
            "<list><type id=\"1\" display_name=\"Easy\"/><type id=\"1\" display_name=\"Again\"/></list>");
        WriteCatalogue(
            "target_object_config.json",
            R"([{"id": 1, "tags": {"kind": "chip", "colour": "red"}, "resource": "tex_goal", "display_name": "Goal"},
                           {"id": 2}])");
        // Template 2 is half a cell wide and gets dropped; the second template with id 1 is valid,
        // so it stays in the list although a look-up by id finds the first.
        WriteCatalogue(
            "cover_object_config.json",
            R"([{"id": 1, "type": "ice", "rotation": 0, "scale": {"x": 1, "y": 1}, "size": {"x": 2, "y": 1},
                            "resource": "tex_cover_ice", "display_name": "Ice 2x1"},
                           {"id": 2, "type": "thin", "size": {"x": 0.5, "y": 3}},
                           {"id": 1, "type": "ice again", "size": {"x": 1, "y": 1}}])");
        WriteCatalogue("separator_object_config.json",
                       R"([{"id": 1, "type": "wall", "rotation": 0, "resource": "sep_wall"},
                           {"id": 2, "type": "slant", "rotation": 45}])");
        WriteCatalogue("boss_type_info_config.json",
                       R"([{"id": 7, "type": "dragon", "size": {"x": 2, "y": 2}}])");
        // Only the block priorities get a file, so the surface map stays unset and its look-ups
        // take the path for a missing map.
        WriteCatalogue("block_display_priority_config.json", R"({"ice": 1, "wood#2": 2})");
        files::WriteAllText(ConfigFolder() + "/chip_color_config.json",
                            R"([{"id": 1, "name": "red"}, {"id": 2, "name": "green"}])");
    }

    // The message of what InitConfig throws (empty when it does not).
    std::string InitError() {
        // An exception ends InitConfig partway but leaves the store as it stood, so callers can
        // inspect both the message and what had been loaded.
        try {
            store->InitConfig();
        } catch (const std::exception& e) {
            return e.what();
        }
        return {};
    }
};

TEST_F(Catalogues, InitConfigReadsEveryCatalogue) {
    engine::log::Capture log;
    store->InitConfig();

    // The info lists: entries in order, comments and unknown elements skipped, properties in file order.
    const auto& chips = store->GetUIInfoConfigs(LevelEditorDataManager::CHIP_INFO_CONFIG);
    ASSERT_EQ(chips.size(), 3u);
    EXPECT_EQ(chips[0]->name, "Empty");
    // Without a size element the size stays 0 rather than becoming one cell.
    EXPECT_EQ(chips[0]->sizeConfig.x, 0);
    const UIInfoConfig& simple = *chips[1];
    EXPECT_EQ(simple.mainProperty, "color");
    ASSERT_EQ(simple.properties.size(), 1u);
    // The properties are keyed by name, and the element's tag decides the class: "enum" makes a
    // PropertyConfig_Enum, so the cast fails if the wrong one was built.
    auto color = std::dynamic_pointer_cast<PropertyConfig_Enum>(*simple.properties.Find("color"));
    ASSERT_TRUE(color);
    EXPECT_EQ(color->valueRange, (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(color->displayValueRange, (std::vector<std::string>{"R", "G", "B"}));
    // Reading the catalogue fills only the default; the current value stays unset.
    EXPECT_FALSE(color->value);
    const UIInfoConfig& can = *chips[2];
    EXPECT_EQ(can.colorId, "4");
    EXPECT_EQ(can.childProperty, "");
    ASSERT_EQ(can.properties.size(), 2u);
    // Iteration starts with "const_step_count" because the map keeps the file's order instead of
    // sorting its keys.
    EXPECT_EQ(can.properties.begin()->first, "const_step_count");
    auto steps = std::dynamic_pointer_cast<PropertyConfig_Int>(can.properties.begin()->second);
    ASSERT_TRUE(steps);
    EXPECT_EQ(steps->defaultValue, "5");
    EXPECT_EQ(steps->minValue, -1);
    EXPECT_EQ(steps->maxValue, 25);
    auto speed = std::dynamic_pointer_cast<PropertyConfig_Float>(*can.properties.Find("speed"));
    ASSERT_TRUE(speed);
    EXPECT_EQ(speed->minValue, 0.25f);
    EXPECT_EQ(speed->maxValue, 10.0f);
    EXPECT_EQ(can.sizeConfig.x, 1);
    EXPECT_EQ(can.sizeConfig.y, 2);
    EXPECT_EQ(store->GetUIInfoConfigNameList("chip_info_config"),
              (std::vector<std::string>{"Empty", "simple", "step_number_can"}));
    EXPECT_EQ(store->GetUIInfoConfigDisplayNameList("chip_info_config"),
              (std::vector<std::string>{"Empty", "Simple", "Step can"}));
    EXPECT_EQ(store->GetUIInfoConfigByName("chip_info_config", "simple"), chips[1]);
    // Look-ups match the name exactly, so the display name "Simple" finds nothing.
    EXPECT_FALSE(store->GetUIInfoConfigByName("chip_info_config", "Simple"));
    // An unknown list gives a null entry or an empty list, not an exception, so callers need no
    // check of their own before asking.
    EXPECT_FALSE(store->GetUIInfoConfigByName("no_such_config", "simple"));
    EXPECT_TRUE(store->GetUIInfoConfigs("no_such_config").empty());
    EXPECT_TRUE(store->GetUIInfoConfigNameList("no_such_config").empty());

    // The type lists; level types without folders are left out.
    ASSERT_EQ(store->generateTypeConfigs.size(), 2u);
    EXPECT_EQ(store->generateTypeConfigs[1].id, 2);
    // A missing display_name is kept apart from an empty one.
    EXPECT_FALSE(store->generateTypeConfigs[1].displayName);
    // Three types are in the file and id 3 is left out, which leaves two.
    EXPECT_EQ(store->levelTypeConfig.size(), 2u);
    EXPECT_TRUE(log.Contains("level_type_config: unknown level type 3 skipped"));
    EXPECT_EQ(store->GetTargetTypeConfigById(2)->id, 2);
    EXPECT_FALSE(store->GetTargetTypeConfigById(3));
    EXPECT_EQ(store->GetDifficultyTypeConfigById(1)->displayName, "Easy");

    // Templates: a footprint below one cell is dropped, a second id warned of (the first answers).
    ASSERT_EQ(store->targetObjectConfigs.size(), 2u);
    EXPECT_EQ(store->GetLevelTargetObjectConfigById(1)->tags, (PropMap{{"kind", "chip"}, {"colour", "red"}}));
    EXPECT_FALSE(store->GetLevelTargetObjectConfigById(2)->resource);
    // Three templates are in the file: the one 0.5 cells wide is dropped, and the two sharing id 1
    // both remain.
    ASSERT_EQ(store->coverObjectConfigs.size(), 2u);
    EXPECT_EQ(store->GetCoverObjectConfigById(1)->type, "ice");
    EXPECT_EQ(store->GetCoverObjectConfigById(1)->size.x, 2.0f);
    EXPECT_FALSE(store->GetCoverObjectConfigById(2));
    EXPECT_TRUE(log.Contains("cover_object_config: template 2 has size 0.5x3"));
    EXPECT_TRUE(log.Contains("cover_object_config: template id 1 appears twice"));
    EXPECT_TRUE(log.Contains("separator_object_config: template 2 has rotation 45"));
    EXPECT_EQ(store->GetSeparatorObjectConfigById(1)->resource, "sep_wall");
    EXPECT_EQ(store->GetBossTypeObjectConfigById(7)->type, "dragon");

    EXPECT_TRUE(log.Contains("difficulty_type_config: id 1 appears twice"));

    // Priorities: the maps that have an asset; a missing map or type counts 0, warned of once.
    ASSERT_TRUE(store->blockDisplayPriority);
    EXPECT_FALSE(store->surfaceDisplayPriority);
    EXPECT_EQ(store->GetDisplayPriority(LevelEditorDataManager::BLOCK_DISPLAY_PRIORITY_CONFIG, "wood#2"), 2);
    // Cleared so that the count below covers only these look-ups and not the warnings from
    // loading.
    log.Clear();
    EXPECT_EQ(store->GetDisplayPriority(LevelEditorDataManager::BLOCK_DISPLAY_PRIORITY_CONFIG, "stone"), 0);
    EXPECT_EQ(store->GetDisplayPriority(LevelEditorDataManager::BLOCK_DISPLAY_PRIORITY_CONFIG, "stone"), 0);
    EXPECT_EQ(store->GetDisplayPriority(LevelEditorDataManager::SURFACE_DISPLAY_PRIORITY_CONFIG, "grass"), 0);
    // Three look-ups give two warnings: one for "stone", whose repeat is silent, and one for
    // "grass", which has no map to look in.
    EXPECT_EQ(log.Count(engine::log::Type::Warning), 2u);

    // The maps made from the lists.
    EXPECT_EQ(store->chipTypeDic,
              (PropMap{{"Empty", "Empty"}, {"simple", "Simple"}, {"step_number_can", "Step can"}}));
    EXPECT_EQ(store->surfaceTypeDic, (PropMap{{"surface_info_config_a", "A"}}));
    // blockInfos holds the same entries as the registered list, not separately parsed ones.
    EXPECT_EQ(store->blockInfos, store->GetUIInfoConfigs("block_info_config"));
    // The repeated id 1 yields a single key that keeps the first name, "Easy".
    EXPECT_EQ(store->difficultyTypeDic, (PropMap{{"1", "Easy"}}));
    ASSERT_EQ(store->colorDic.size(), 2u);
    EXPECT_EQ(*store->colorDic.Find("red"), engine::Color(1, 0.5f, 0, 1));
    EXPECT_EQ(*store->colorDic.Find("blue"), engine::Color(0, 0, 1, 1));
    ASSERT_EQ(store->levelBgConfig.size(), 2u);
    EXPECT_EQ(store->levelBgConfig[1]->name, "sea");
}

TEST_F(Catalogues, EachFailureStopsAtItsStepAndKeepsWhatWasLoaded) {
    struct Case {
        const char* name;
        const char* file;
        const char* text;     // null: the file is removed
        const char* message;  // part of the error
        // What the steps before the failure left: info lists registered, type lists filled (in their order),
        // whether the goal templates (the first of the template lists), the priority maps and the name maps
        // were made.
        size_t infoLists;
        size_t typeLists;
        bool goalTemplates;
        bool priorities;
        bool names;
    };
    // Each expected count follows from the file's place in the load order: surface_info_config is
    // fifth, so four info lists are registered when it fails, and limitation_type_config is
    // fourth, so three type lists are filled. A repeated entry name is different: it is found only
    // when the name maps are made, after all 8 info lists, 9 type lists, the templates and the
    // priorities. Colours come after those maps, hence the last row's `names`. In the messages,
    // "#0" stands in for an entry without a name and "/0/id" is a path into the JSON.
    const Case cases[] = {
        {"malformed info list", "block_info_config.xml", "<list><a></list>",
         "block_info_config: XML text malformed", 3, 0, false, false, false},
        {"missing info list", "surface_info_config.xml", nullptr, "surface_info_config.xml", 4, 0, false,
         false, false},
        {"non-numeric int limit", "terrain_info_config.xml",
         "<list><t name=\"t\"><int name=\"n\" min_value=\"1.5\" max_value=\"2\"/></t></list>",
         "terrain_info_config/t/n: min_value is not a whole number: \"1.5\"", 5, 0, false, false, false},
        {"missing int limit", "terrain_info_config.xml",
         "<list><t name=\"t\"><int name=\"n\" min_value=\"1\"/></t></list>",
         "terrain_info_config/t/n: max_value is not a whole number: \"\"", 5, 0, false, false, false},
        {"decimal comma", "terrain_info_config.xml",
         "<list><t><float name=\"f\" min_value=\"0,5\" max_value=\"1\"/></t></list>",
         "terrain_info_config/#0/f: min_value is not a number: \"0,5\"", 5, 0, false, false, false},
        {"size without y", "terrain_info_config.xml", "<list><t name=\"t\"><size x=\"1\"/></t></list>",
         "terrain_info_config/t/size: y is not a whole number", 5, 0, false, false, false},
        {"property twice", "chip_child_info_config.xml",
         "<list><c name=\"c\"><int name=\"n\" min_value=\"1\" max_value=\"2\"/><enum name=\"n\"/></c></list>",
         "chip_child_info_config/c: the property \"n\" appears twice", 1, 0, false, false, false},
        {"type id not a number", "generate_type_config.xml", "<list><type id=\"x\"/></list>",
         "generate_type_config/#0: id is not a whole number: \"x\"", 8, 0, false, false, false},
        {"type list not XML", "limitation_type_config.xml", "{\"id\": 1}",
         "limitation_type_config: XML text malformed", 8, 3, false, false, false},
        {"template of the wrong kind", "cover_object_config.json", R"([{"id": "1"}])",
         "cover_object_config: /0/id: expected a 32-bit integer", 8, 9, true, false, false},
        {"template not JSON", "separator_object_config.json", "[{]",
         "separator_object_config: JSON text malformed", 8, 9, true, false, false},
        {"priority not an integer", "block_display_priority_config.json", R"({"ice": 1.5})",
         "block_display_priority_config: /ice: expected a 32-bit integer", 8, 9, true, false, false},
        {"duplicate entry name", "chip_info_config.xml", "<list><c name=\"a\"/><c name=\"a\"/></list>",
         "chip_info_config: the entry name \"a\" appears twice", 8, 9, true, true, false},
        {"colour of two parts", "color_info_config.xml",
         "<list><c name=\"grey\" main_property=\"0.5,0.5\"/></list>",
         "color_info_config/grey: the colour \"0.5,0.5\" has fewer than three parts", 8, 9, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Run by hand so that each case gets fresh files and an empty store. The pairs still
        // balance: the framework's own SetUp comes before the first case and its TearDown follows
        // the last.
        TearDown();
        SetUp();
        if (c.text)
            WriteCatalogue(c.file, c.text);
        else
            files::DeleteFile(CatalogueFolder() + "/" + c.file);
        std::string error = InitError();
        // Only part of the message is compared. An InitConfig that throws nothing gives an empty
        // string, which contains none of the messages and so fails here.
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_EQ(store->m_DicConfigs.size(), c.infoLists);
        // Collected inside the loop because SetUp has just run again and pointers from an earlier
        // case could refer to the previous store.
        const std::vector<UITypeConfig>* typeLists[] = {
            &store->generateTypeConfigs,   &store->generateLibTypeConfigs, &store->targetTypeConfigs,
            &store->limitationTypeConfigs, &store->difficultyTypeConfigs,  &store->bossSkillTriggerEventType,
            &store->bossSkillEntityType,   &store->bossSkillLocationType,  &store->levelTypeConfig};
        // With typeLists at 3, vectors 0 to 2 must hold entries and 3 to 8 must be empty. The list
        // that failed counts as empty, so it may not keep a partial result.
        for (size_t i = 0; i < std::size(typeLists); ++i)
            EXPECT_EQ(typeLists[i]->empty(), i >= c.typeLists) << kTypeLists[i];
        // The goal file written by SetUp has two templates, so the list is either complete or
        // untouched.
        EXPECT_EQ(store->targetObjectConfigs.size(), c.goalTemplates ? 2u : 0u);
        EXPECT_EQ(store->blockDisplayPriority.has_value(), c.priorities);
        EXPECT_EQ(store->chipTypeDic.empty(), !c.names);
        EXPECT_EQ(store->difficultyTypeDic.empty(), !c.names);
        // The backgrounds are filled after the colours, the latest step that fails in this table,
        // so they are empty in every case.
        EXPECT_TRUE(store->levelBgConfig.empty());
    }
}

TEST_F(Catalogues, MissingAssetsAreNoErrors) {
    for (const char* key : kTypeLists)
        files::DeleteFile(CatalogueFolder() + "/" + key + ".xml");
    // An entry put in beforehand shows whether a missing template file clears the list or leaves
    // it alone.
    store->targetObjectConfigs.push_back(std::make_shared<LevelTargetObjectConfig>());
    files::DeleteFile(CatalogueFolder() + "/target_object_config.json");
    engine::log::Capture log;
    store->InitConfig();
    std::vector<std::string> warnings = log.Messages(engine::log::Type::Warning);
    // One warning for each of the nine deleted type lists. The count is exact, so the absent
    // template and priority files must not log this same text.
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), "no found"), 9);
    EXPECT_TRUE(store->levelTypeConfig.empty());
    EXPECT_EQ(store->targetObjectConfigs.size(), 1u);  // kept as it was
    EXPECT_FALSE(store->surfaceDisplayPriority);
}

TEST_F(Catalogues, ASecondStartKeepsTheInfoListsOfTheFirst) {
    store->InitConfig();
    WriteCatalogue("chip_info_config.xml", "<list><chip name=\"changed\"/></list>");
    WriteCatalogue("level_bg_config.xml", "<list><bg name=\"desert\"/></list>");
    WriteCatalogue("generate_type_config.xml", "<list><type id=\"9\"/></list>");
    store->InitConfig();
    // Info lists already registered are kept, so the changed file has no effect on a store that
    // has been started once.
    EXPECT_EQ(store->GetUIInfoConfigNameList("chip_info_config"),
              (std::vector<std::string>{"Empty", "simple", "step_number_can"}));
    // The old count of two shows that the new "desert" entry neither replaced the backgrounds nor
    // was added to them.
    EXPECT_EQ(store->levelBgConfig.size(), 2u);
    // A single entry also shows that the list is replaced and not appended to.
    ASSERT_EQ(store->generateTypeConfigs.size(), 1u);  // type lists are read anew
    EXPECT_EQ(store->generateTypeConfigs[0].id, 9);
    // The files are still read: one that went missing stops the start.
    files::DeleteFile(CatalogueFolder() + "/chip_info_config.xml");
    // Keeping the first lists does not skip the reading: the file must still exist on a second
    // start even though its contents would not be used.
    EXPECT_NE(InitError().find("chip_info_config.xml"), std::string::npos);
}

TEST_F(Catalogues, EnumRangesThatDoNotMatchAreWarnedOf) {
    // Three enums: "a" has no values, "b" has two values but one display value, and "c" matches,
    // so it must cause no warning.
    WriteCatalogue("terrain_info_config.xml",
                   "<list><t name=\"t\"><enum name=\"a\"/><enum name=\"b\" value_range=\"x, y\" "
                   "display_value_range=\"X\"/><enum name=\"c\" value_range=\"1\" "
                   "display_value_range=\"One\"/></t></list>");
    engine::log::Capture log;
    store->InitConfig();
    auto t = store->GetUIInfoConfigByName("terrain_info_config", "t");
    ASSERT_TRUE(t);
    auto a = std::dynamic_pointer_cast<PropertyConfig_Enum>(*t->properties.Find("a"));
    // An absent range gives no values at all, not one empty value.
    EXPECT_TRUE(a->valueRange.empty());
    auto b = std::dynamic_pointer_cast<PropertyConfig_Enum>(*t->properties.Find("b"));
    EXPECT_EQ(b->valueRange, (std::vector<std::string>{"x", " y"}));  // split literally
    EXPECT_TRUE(log.Contains("terrain_info_config/t/a: empty value_range"));
    // The mismatch is only reported; both values of "b" are kept, so code pairing values with
    // display values cannot assume equal lengths.
    EXPECT_TRUE(log.Contains("terrain_info_config/t/b: value_range has 2 values, display_value_range 1"));
    EXPECT_FALSE(log.Contains("terrain_info_config/t/c"));
}

TEST_F(Catalogues, ColoursFromText) {
    EXPECT_EQ(LevelEditorDataManager::ConvertStringToColor("1,0.5,0"), engine::Color(1, 0.5f, 0, 1));
    // Spaces around a number are accepted, 2 and -1 are not clamped to the range 0 to 1, and the
    // fourth part is dropped in favour of alpha 1.
    EXPECT_EQ(LevelEditorDataManager::ConvertStringToColor(" 0.25 ,2,-1,0.5"),
              engine::Color(0.25f, 2, -1, 1));
    // Too few parts, text, an unfinished exponent, the wrong separator and "nan" are all format
    // errors. A number has to use up its whole part, so "0.5e" is not read as 0.5.
    for (const char* bad : {"", "1,0", "1,0,x", "1,0,0.5e", "1;0;0", "1,0,nan"})
        EXPECT_THROW(LevelEditorDataManager::ConvertStringToColor(bad), engine::FormatError) << bad;
}

TEST_F(Catalogues, ChipColoursAndChipObjects) {
    store->LoadChipColorConfigs();
    ASSERT_EQ(store->ChipColorConfigs().size(), 2u);
    EXPECT_EQ(store->chipColors, (std::vector<std::string>{"red", "green"}));
    // The setter replaces the list and rebuilds chipColors with it, so the names from the file are
    // gone.
    store->ChipColorConfigs({{5, "blue"}});
    EXPECT_EQ(store->chipColors, std::vector<std::string>{"blue"});

    // Without a current level the result is empty, and not even the "Empty" entry for id 0
    // appears.
    EXPECT_TRUE(store->GetChipObjectDic().empty());
    // A level made with its dimensions already contains chip object 0, so the chip added below
    // comes second.
    store->currentLevel = std::make_shared<LevelConfig>(1, 1, 3, 3);
    auto chip = std::make_shared<ChipObjectConfig>();
    chip->id = 77;
    chip->name = "Red";
    store->currentLevel->chips.push_back(chip);
    EXPECT_EQ(store->GetChipObjectDic(), (PropMap{{"0", "Empty"}, {"77", "Red"}}));
    EXPECT_EQ(store->GetChipObjectConfigById(77), chip);
    // No chip has id 5, so the look-up falls back to the level's own chip object 0.
    EXPECT_EQ(store->GetChipObjectConfigById(5), store->currentLevel->chips[0]);

    // A level without chip object 0 gets one that belongs to no level, with one warning per level.
    engine::log::Capture log;
    // Takes out chip object 0 and leaves only 77, so the next unknown id has nothing in the level
    // to fall back to.
    store->currentLevel->chips.erase(store->currentLevel->chips.begin());
    std::shared_ptr<ChipObjectConfig> builtIn = store->GetChipObjectConfigById(5);
    EXPECT_EQ(builtIn->id, 0);
    EXPECT_EQ(builtIn->config->type, "Empty");
    store->GetChipObjectConfigById(6);
    // The substitute is handed out without being added to the level, so a look-up does not change
    // what would be saved.
    EXPECT_EQ(store->currentLevel->chips.size(), 1u);
    // The look-ups of 5 and 6 both needed the substitute, but the same level is warned of once.
    EXPECT_EQ(log.Count(engine::log::Type::Warning), 1u);
    // A level made without dimensions has no chip object 0. As a different level it gets its own
    // warning, even when id 0 itself is asked for.
    store->currentLevel = std::make_shared<LevelConfig>();
    store->GetChipObjectConfigById(0);
    EXPECT_EQ(log.Messages(engine::log::Type::Warning),
              (std::vector<std::string>{"level has no chip object 0", "level has no chip object 0"}));
}

}  // namespace

// The generate library panel worked through the UI driver: the colour toggles over `initGL`, adding,
// naming, typing and removing libraries (with their ids taken out of every cell), and the entry rows of a
// library: what a chosen chip object adds, how a row binds its types, the condition and count inputs and
// the condition input's layout for the code type.
#include <gtest/gtest.h>

#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "leveleditor/panels/ChipObjectLibManager.h"
#include "leveleditor/panels/GenerateLibItem.h"
#include "leveleditor/panels/GenerateLibOjbectItem.h"
#include "leveleditor/panels/GenerateLibSettingManager.h"
#include "leveleditor/panels/InitGenerateLibItem.h"
#include "leveleditor/tests/EditorSceneFixture.h"

namespace leveltest {
namespace {

using LevelEditor::GenerateLibSettingManager;

// The tests act on the generate library panel by UI path and then check two sides: the records of
// the open level, read through `Level()`, and the row objects, read through `Panel()`. The fixture
// writes the catalogues first, a test then fills `level`, and `OpenLevel` writes that level, opens
// the editor and shows the panel. The path prefixes end in an underscore because each row's name
// ends in its index, counted from 0. Rows are matched to records by that index, so list order
// matters throughout.
const std::string kLibPanel = "Editor/Panels/GenerateLibSetting/";
const std::string kColours = kLibPanel + "initGenerateLibList/initGenerateLibContainer/InitGenerateLibItem_";
const std::string kLibRows = kLibPanel + "libList/libContainer/GenerateLibItem_";

class GenerateLibSettings : public EditorScene {
protected:
    void SetUp() override {
        EditorScene::SetUp();
        // The ids run from 1 in the order of the rows, so row index i stands for colour i + 1.
        engine::files::WriteAllText(ConfigFolder() + "/chip_color_config.json",
                                    R"([{"id": 1, "name": "red"}, {"id": 2, "name": "green"},
                                        {"id": 3, "name": "blue"}])");
        // These ids start at 1 while dropdown values start at 0: type 2 is shown as value 1. A row
        // that mixed up id and position would fail the tests.
        WriteCatalogue(
            "generate_lib_type_config.xml",
            "<list><type id=\"1\" display_name=\"Normal\"/><type id=\"2\" display_name=\"Special\"/>"
            "</list>");
        WriteCatalogue(
            "generate_type_config.xml",
            "<list><type id=\"0\" display_name=\"Rate\"/><type id=\"1\" display_name=\"代码\"/></list>");
        // The constructor of `level` has already put in chip object 0, "Empty". Appending these
        // two gives the order Empty, Apple, Bomb, which is why the apple is row 1 and the bomb row
        // 2 in the chip object library.
        for (auto [id, name, type] : {std::tuple{5, "Apple", "simple"}, std::tuple{6, "Bomb", "bomb"}}) {
            auto chip = std::make_shared<ChipObjectConfig>();
            chip->id = id;
            chip->name = name;
            chip->config->type = type;
            level.chips.push_back(chip);
        }
    }
    // Opens the level and brings the panel to the front.
    void OpenLevel() {
        // The level goes to its file before the editor opens it, so a test has to finish filling
        // `level` before it calls `OpenLevel`.
        WriteLevel(level);
        Open();
        Click("Editor/Top/ShowGenerateLibPanel");
    }
    // The name is made from the id, "L1" for library 1, and the default type 1 is in the
    // catalogue, so showing such a library has no reason to change its type.
    std::shared_ptr<GenerateLibConfig> Lib(int id,
                                           std::vector<std::shared_ptr<GenerateObjectConfig>> objects = {},
                                           int type = 1) {
        auto lib = std::make_shared<GenerateLibConfig>();
        lib->id = id;
        lib->name = "L" + std::to_string(id);
        lib->type = type;
        lib->objects = std::move(objects);
        return lib;
    }
    // Sets just the chip object and the type. The conditions and the count keep the record's
    // defaults, "100" and -1, which the entry row tests rely on.
    static std::shared_ptr<GenerateObjectConfig> Entry(int chip, int type = 0) {
        auto entry = std::make_shared<GenerateObjectConfig>();
        entry->id = chip;
        entry->type = type;
        return entry;
    }
    GenerateLibSettingManager& Panel() { return *GenerateLibSettingManager::instance.get(); }
    // Looks the row up again on each call, so a test that adds or removes libraries gets the
    // current row. `at` throws for a missing row instead of reading past the end.
    GenerateLibItem& LibRow(size_t n) { return *Panel().LibItems().at(n).get(); }
    static engine::Vec2 Position(engine::Component& c) {
        return engine::ui::RectTransform::Of(c.Owner())->AnchoredPosition();
    }

    LevelConfig level{1, 1, 3, 3};
};

TEST_F(GenerateLibSettings, ColourTogglesShowAndEditTheColoursEnabledAtTheStart) {
    // Colour 2 is green, in row 1. Colour 9 is not in the catalogue, so no toggle stands for it
    // and nothing done to the toggles may drop it.
    level.initGL = {2, 9};
    OpenLevel();
    ASSERT_EQ(Panel().InitGenerateLibItems().size(), 3u);
    // Three colours at 90 each make the width 270, and their rows are centred at 45, 135 and 225.
    EXPECT_EQ(Panel().initGenerateLibContainer->SizeDelta(), engine::Vec2(270, 0));
    const engine::Color green{0, 1, 0, 1}, red{1, 0, 0, 1};
    for (size_t i = 0; i < 3; ++i) {
        InitGenerateLibItem& row = *Panel().InitGenerateLibItems()[i].get();
        EXPECT_EQ(Position(row), engine::Vec2(90.f * static_cast<float>(i) + 45, 0));
        EXPECT_EQ(row.toggle()->IsOn(), i == 1) << i;
        EXPECT_EQ(row.text()->color, i == 1 ? green : red) << i;
    }
    EXPECT_EQ(Text(kColours + "0/Text"), "red");
    EXPECT_EQ(Level().initGL, (std::vector<int32_t>{2, 9}))
        << "showing writes nothing; 9 has no row and stays";

    auto toggle = [&](int n, bool on) { SetToggle(kColours + std::to_string(n), on); };
    toggle(0, true);
    // Switching on appends: row 0 is colour 1, and it lands behind the 9 that has no row.
    EXPECT_EQ(Level().initGL, (std::vector<int32_t>{2, 9, 1}));
    EXPECT_EQ(Panel().InitGenerateLibItems()[0]->text()->color, green);
    toggle(0, false);
    EXPECT_EQ(Level().initGL, (std::vector<int32_t>{2, 9}));
    EXPECT_EQ(Panel().InitGenerateLibItems()[0]->text()->color, red);
    toggle(2, true);
    toggle(0, true);
    EXPECT_EQ(Level().initGL, (std::vector<int32_t>{2, 9, 3, 1})) << "in the order switched on";
    // A rebuild sets the toggles from `initGL`. If that counted as the user switching them,
    // colours could be added twice or lose their order.
    Panel().RefreshInitGenerateLib();
    EXPECT_EQ(Level().initGL, (std::vector<int32_t>{2, 9, 3, 1})) << "rebuilding changes nothing";
}

TEST_F(GenerateLibSettings, NewLibrariesAreNamedWithTheirIdAndTheirRowsEditNameAndType) {
    OpenLevel();
    Click(kLibPanel + "addLibButton");
    // The second click follows at once, so ids taken from the clock alone could coincide. The
    // checks below need two different ids, neither of them 0.
    Click(kLibPanel + "addLibButton");
    ASSERT_EQ(Level().gls.size(), 2u);
    for (const auto& lib : Level().gls) {
        EXPECT_NE(lib->id, 0);
        EXPECT_EQ(lib->name, std::to_string(lib->id));
        EXPECT_EQ(lib->type, 1);
        EXPECT_TRUE(lib->objects.empty());
    }
    EXPECT_NE(Level().gls[0]->id, Level().gls[1]->id);
    // Each library takes 320 and the list has 10 more: 2 * 320 + 10 = 650. The rows are 320 apart
    // as well, at -165 and -485.
    EXPECT_EQ(Panel().libContainer->SizeDelta(), engine::Vec2(0, 650));
    ASSERT_EQ(Panel().LibItems().size(), 2u);
    EXPECT_EQ(Position(LibRow(0)), engine::Vec2(0, -165));
    EXPECT_EQ(Position(LibRow(1)), engine::Vec2(0, -485));
    EXPECT_EQ(Text(kLibRows + "1/titleInput"), Level().gls[1]->name);

    Type(kLibRows + "1/titleInput", "Fruit \"mix\"");
    EXPECT_EQ(Level().gls[1]->name, "Fruit \"mix\"");
    Type(kLibRows + "0/titleInput", "\b");  // cleared
    EXPECT_EQ(Level().gls[0]->name, "") << "an empty title is kept";
    // The choice is made by display name but the record stores the type's id, 2. The other library
    // is checked too, as a row must write to its own record alone.
    Choose(kLibRows + "1/typeDropdown", "Special");
    EXPECT_EQ(Level().gls[1]->type, 2);
    EXPECT_EQ(Level().gls[0]->type, 1);
}

TEST_F(GenerateLibSettings, RowsWriteTheFirstTypeOnlyForATypeTheCatalogueLacks) {
    // The first library and its first two entries have known types and must come through
    // unchanged. Library type 7 and entry type 8 are unknown, and showing their rows replaces them
    // with the first type of the matching catalogue: 1 for libraries, 0 for entries.
    level.gls = {Lib(1, {Entry(5, 0), Entry(5, 1), Entry(5, 8)}, 2), Lib(2, {}, 7)};
    OpenLevel();
    EXPECT_EQ(Level().gls[0]->type, 2);
    EXPECT_EQ(LibRow(0).typeDropdown->Value(), 1);
    EXPECT_EQ(Level().gls[1]->type, 1) << "type 7 is not in the catalogue";
    const auto& entries = Level().gls[0]->objects;
    EXPECT_EQ(entries[0]->type, 0);
    EXPECT_EQ(entries[1]->type, 1);
    EXPECT_EQ(entries[2]->type, 0) << "type 8 is not in the catalogue";
    // Gives the upper right anchor of an entry's first condition input. Its x is the share of the
    // parent's width where the input ends, before offsets.
    auto right = [&](size_t n) {
        auto& row = *LibRow(0).GenerateLibObjects().at(n).get();
        return engine::ui::RectTransform::Of(row.conditionInput->Owner())->AnchorMax();
    };
    EXPECT_EQ(right(1), engine::Vec2(0.65f, 1)) << "the code type narrows the first condition";
    // This entry came with type 8 and was set to 0, so it must have the wide layout of that type.
    EXPECT_EQ(right(2), engine::Vec2(0.77f, 1));
}

TEST_F(GenerateLibSettings, OnlySimpleChipObjectsBecomeEntries) {
    level.gls = {Lib(1)};
    OpenLevel();
    GenerateLibItem& row = LibRow(0);
    // A reference to the live list, so the checks below see what each selection adds.
    const auto& entries = Level().gls[0]->objects;
    // The handler is called directly with a chip object id, which leaves the picker out of this
    // test. The first three ids must add nothing: 6 has type "bomb", 0 has type "Empty", and 77 is
    // not in the level.
    row.OnChipObjectSelected(6);   // a bomb
    row.OnChipObjectSelected(0);   // "Empty"
    row.OnChipObjectSelected(77);  // gone: chip object 0
    EXPECT_TRUE(entries.empty());
    row.OnChipObjectSelected(5);
    row.OnChipObjectSelected(5);
    ASSERT_EQ(entries.size(), 2u) << "the same chip object may be added again";
    for (const auto& entry : entries) {
        EXPECT_EQ(entry->id, 5);
        EXPECT_EQ(entry->type, 0);
        EXPECT_EQ(entry->cond, "100");
        EXPECT_EQ(entry->cond2, "100");
        EXPECT_EQ(entry->count, -1);
    }
    row.OnChipObjectSelected(5);
    ASSERT_EQ(row.GenerateLibObjects().size(), 3u);
    // Three entries at 40 each plus 10 give 130. The rows stand at -25, -65 and -105.
    EXPECT_EQ(row.itemContainer->SizeDelta().y, 130);
    for (size_t n = 0; n < 3; ++n)
        EXPECT_EQ(Position(*row.GenerateLibObjects()[n].get()),
                  engine::Vec2(0, -40.f * static_cast<float>(n) - 25));
    EXPECT_EQ(Text(kLibRows + "0/itemList/itemContainer/GenerateLibOjbectItem_0/titleText"), "Apple");
}

TEST_F(GenerateLibSettings, TheAddButtonPicksFromTheChipObjectLibraryWhoseCloseRenamesTheEntries) {
    level.gls = {Lib(1)};
    OpenLevel();
    auto& library = *LevelEditor::ChipObjectLibManager::instance.get();
    const std::string chipRows =
        "Editor/ChipObjectLib/chipObjectListView/chipObjectContainer/ChipObjectItem_";
    Click(kLibRows + "0/addItemButton");
    ASSERT_TRUE(library.IsShown()) << "opened as a picker";
    EXPECT_TRUE(Manager().isBlockInput);
    Click(chipRows + "2/selectButton");  // the bomb: no entry, but the choice closes the library
    EXPECT_FALSE(library.IsShown());
    EXPECT_TRUE(Level().gls[0]->objects.empty());
    // The earlier choice closed the picker, so it has to be opened again for the next one.
    Click(kLibRows + "0/addItemButton");
    Click(chipRows + "1/selectButton");  // the apple
    ASSERT_EQ(Level().gls[0]->objects.size(), 1u);
    EXPECT_EQ(Level().gls[0]->objects[0]->id, 5);
    const std::string title = kLibRows + "0/itemList/itemContainer/GenerateLibOjbectItem_0/titleText";
    EXPECT_EQ(Text(title), "Apple");

    // Renaming the chip object in the library: the entry shows the new name once the library closes.
    library.Show(5);
    Frames(1);
    Type("Editor/ChipObjectLib/settingPanel/chipDisplayNameInput", "Green apple");
    Click("Editor/ChipObjectLib/closeButton");
    // The entry stores the chip object's id and no name, so its title has to be looked up again
    // after a rename.
    EXPECT_EQ(Text(title), "Green apple");
    EXPECT_FALSE(Manager().isBlockInput);
}

TEST_F(GenerateLibSettings, EntryRowsStoreTheirTextsAsTypedAndAWholeNumberCount) {
    level.gls = {Lib(1, {Entry(5), Entry(44)})};  // chip object 44 was removed
    OpenLevel();
    const std::string entry = kLibRows + "0/itemList/itemContainer/GenerateLibOjbectItem_0/";
    EXPECT_EQ(Text(kLibRows + "0/itemList/itemContainer/GenerateLibOjbectItem_1/titleText"), "Empty");
    EXPECT_EQ(Text(entry + "conditionInput"), "100");
    EXPECT_EQ(Text(entry + "maxCountInput"), "-1");
    // Refers to the record itself, so each edit below shows at once. It must not be used after the
    // delete button has removed this entry, and the last checks go through `Level()` again.
    const GenerateObjectConfig& first = *Level().gls[0]->objects[0];

    Type(entry + "conditionInput", "a>\"3\"");
    EXPECT_EQ(first.cond, "a>\"3\"");
    Type(entry + "maxCountInput", "-");
    EXPECT_EQ(first.count, -1) << "a lone minus sign keeps the count";
    Type(entry + "maxCountInput", "-5");
    EXPECT_EQ(first.count, -5);
    Type(entry + "maxCountInput", "\b");  // cleared
    // Cleared text is no whole number either, so the last good count, -5, stays.
    EXPECT_EQ(first.count, -5);

    Choose(entry + "typeDropdown", "代码");
    EXPECT_EQ(first.type, 1);
    // The same rect is read again after the type goes back to "Rate", so changing the type has to
    // lay out the existing input and not replace the row.
    auto* rect = engine::ui::RectTransform::Of(ui.Object(entry + "conditionInput"));
    EXPECT_EQ(rect->AnchorMax(), engine::Vec2(0.65f, 1));
    EXPECT_EQ(rect->OffsetMin(), engine::Vec2(2, 3));
    EXPECT_EQ(rect->OffsetMax(), engine::Vec2(-2, -3));
    Type(entry + "conditionInput2", "7");
    EXPECT_EQ(first.cond2, "7") << "the second condition is reachable beside the narrowed first";
    Choose(entry + "typeDropdown", "Rate");
    EXPECT_EQ(rect->AnchorMax(), engine::Vec2(0.77f, 1));

    Click(entry + "deleteButton");
    ASSERT_EQ(Level().gls[0]->objects.size(), 1u);
    EXPECT_EQ(Level().gls[0]->objects[0]->id, 44);
    EXPECT_EQ(LibRow(0).GenerateLibObjects().size(), 1u);
}

TEST_F(GenerateLibSettings, RemovingALibraryTakesItsIdOutOfEveryCell) {
    level.gls = {Lib(1), Lib(2)};
    // The three cells cover the cases: library 1 twice around library 2, library 1 alone, and
    // library 2 alone, which must stay as it is.
    for (auto [x, gls] : {std::pair{0, std::vector<int32_t>{1, 2, 1}}, std::pair{1, std::vector<int32_t>{1}},
                          std::pair{2, std::vector<int32_t>{2}}})
        Ground(level, x, 0)->gls = gls;
    OpenLevel();
    // Checked before the removal so that the later check proves the mark went away and was not
    // missing from the start.
    EXPECT_TRUE(Shown(View(1, 0)->GeneratorIcon.get()));
    Click(kLibRows + "0/deleteLibButton");
    ASSERT_EQ(Level().gls.size(), 1u);
    EXPECT_EQ(Level().gls[0]->id, 2);
    EXPECT_EQ(View(0, 0)->config()->gls, (std::vector<int32_t>{2})) << "every copy goes";
    EXPECT_TRUE(View(1, 0)->config()->gls.empty());
    EXPECT_EQ(View(2, 0)->config()->gls, (std::vector<int32_t>{2}));
    EXPECT_FALSE(Shown(View(1, 0)->GeneratorIcon.get())) << "the generator mark is redrawn";
    EXPECT_TRUE(Shown(View(0, 0)->GeneratorIcon.get()));
    ASSERT_EQ(Panel().LibItems().size(), 1u);
    // The remaining library moves up into the first place, and the list shrinks to 320 + 10 = 330.
    EXPECT_EQ(Position(LibRow(0)), engine::Vec2(0, -165));
    EXPECT_EQ(Panel().libContainer->SizeDelta(), engine::Vec2(0, 330));
}

}  // namespace
}  // namespace leveltest

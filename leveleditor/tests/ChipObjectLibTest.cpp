// The chip object library dialog: the two-column rows with chip object 0 locked, adding (named after the
// type, "color_id" first for a coloured type, the defaults in catalogue order, the new one open for
// editing), retyping (no "color_id"; "Empty" takes the buffs and the add-buff button), renaming, removing
// (cells keep the id and draw chip object 0), the buff and container lists with their property rows, the
// property list itself (descriptor kinds, missing catalogue entries), and the two modes: a picker that hands
// the chosen id back, and the terrain settings' edit button, both modal.
#include <gtest/gtest.h>

#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "leveleditor/data/LevelEditorDataManager.h"
#include "leveleditor/panels/ChipObjectItem.h"
#include "leveleditor/panels/ChipObjectLibManager.h"
#include "leveleditor/panels/PropertyItem.h"
#include "leveleditor/panels/TypeItem.h"
#include "leveleditor/panels/TypeSelectManager.h"
#include "leveleditor/tests/TerrainSettingsFixture.h"

namespace leveltest {
namespace {

using LevelEditor::ChipObjectItem;
using LevelEditor::ChipObjectLibManager;

// Grey is the background of the row being edited, white that of the other rows.
const engine::Color kGrey{0.5f, 0.5f, 0.5f, 1};
const engine::Color kWhite{1, 1, 1, 1};
const std::string kDialog = "Editor/ChipObjectLib/";
const std::string kPane = kDialog + "settingPanel/";

// Keeps the map's own iteration order, so comparing the result checks the order of the properties
// as well as their names.
std::vector<std::string> KeysOf(const PropMap& ps) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : ps)
        keys.push_back(key);
    return keys;
}

// Adds three small catalogues and shortcuts into the dialog to the terrain settings fixture. Tests
// call OpenLevel first and then show the dialog, either directly through ShowLibrary or by the
// panel's edit button.
class ChipObjectLib : public TerrainSettings {
protected:
    void SetUp() override {
        TerrainSettings::SetUp();
        // The four types differ where the tests need it: "Empty" has no properties, "simple" alone
        // has a colour, and the others carry one int or one float each with a range.
        WriteCatalogue("chip_info_config.xml",
                       "<list><chip name=\"Empty\" display_name=\"Empty\"/>"
                       "<chip name=\"step_number_can\" display_name=\"Can\">"
                       "<int name=\"const_step_count\" display_name=\"Steps\" default_value=\"5\""
                       " min_value=\"1\" max_value=\"25\"/></chip>"
                       "<chip name=\"simple\" display_name=\"Simple\" color_id=\"3\">"
                       "<enum name=\"kind\" display_name=\"Kind\" default_value=\"b\" value_range=\"a,b\""
                       " display_value_range=\"A,B\"/>"
                       "<int name=\"layer\" display_name=\"Layer\" default_value=\"1\" min_value=\"1\""
                       " max_value=\"5\"/></chip>"
                       "<chip name=\"bomb\" display_name=\"Bomb\">"
                       "<float name=\"power\" display_name=\"Power\" default_value=\"0.5\" min_value=\"0\""
                       " max_value=\"1\"/></chip></list>");
        // "ice" has one property and "chain" none, so a retype from the first to the second must
        // leave an empty record.
        WriteCatalogue("chip_child_info_config.xml",
                       "<list><c name=\"ice\" display_name=\"Ice\"><int name=\"hp\" display_name=\"HP\""
                       " default_value=\"2\" min_value=\"1\" max_value=\"9\"/></c>"
                       "<c name=\"chain\" display_name=\"Chain\"/></list>");
        WriteCatalogue("chip_container_info_config.xml",
                       "<list><c name=\"cage\" display_name=\"Cage\"><int name=\"lock\" display_name=\"Lock\""
                       " default_value=\"1\" min_value=\"1\" max_value=\"3\"/></c></list>");
    }

    ChipObjectLibManager& Library() { return *ChipObjectLibManager::instance.get(); }
    // Looks the row up by index at each call, because the dialog's rows change as chip objects are
    // added and removed. An index past the end throws.
    ChipObjectItem& Row(size_t k) { return *Library().ChipObjectItems().at(k).get(); }
    static std::string RowPath(size_t k, const std::string& part) {
        return kDialog + "chipObjectListView/chipObjectContainer/ChipObjectItem_" + std::to_string(k) + "/" +
               part;
    }
    // Opens the dialog with nothing edited (as a picker whose choice goes nowhere).
    void ShowLibrary() {
        // Passing a callback opens the dialog as a picker, which starts with no chip object
        // selected for editing.
        Library().Show([](int) {});
        Frames(1);
    }
    // Adds a chip object of that type through the dialog's add button (it then is the one edited).
    void AddChipObject(const std::string& type) {
        Click(kDialog + "addChipObjectButton");
        Pick(type);
    }
    // Takes an index into the level's list, not a chip object id. The reference is to the shared
    // record rather than the list's slot, so it stays good when the list grows.
    ChipObjectConfig& Chip(size_t k) { return *Level().chips.at(k); }
    bool PaneShown() { return Library().settingPanel->ActiveInHierarchy(); }
    static engine::Color Background(engine::Component& row) {
        return row.Owner().GetComponent<engine::ui::Image>()->color;
    }
    static engine::Vec2 Position(engine::Component& row) {
        return engine::ui::RectTransform::Of(row.Owner())->AnchoredPosition();
    }
};

TEST_F(ChipObjectLib, ANewLevelListsEmptyLockedAndAddingNamesTheTypeWritesItsDefaultsAndOpensIt) {
    OpenLevel(3, 3);
    EXPECT_FALSE(Library().IsShown()) << "hidden until opened";
    // The fixture's level comes with a second chip object, so it is taken out before the dialog
    // builds its rows.
    Level().chips.erase(Level().chips.begin() + 1);  // only chip object 0, as a new level has
    ShowLibrary();
    ASSERT_EQ(Library().ChipObjectItems().size(), 1u);
    EXPECT_EQ(ui.Text(RowPath(0, "selectButton")), "Empty");
    EXPECT_FALSE(ui.Interactable(RowPath(0, "editButton")));
    EXPECT_FALSE(ui.Interactable(RowPath(0, "removeButton")));
    EXPECT_TRUE(ui.Interactable(RowPath(0, "selectButton")));
    EXPECT_FALSE(PaneShown()) << "nothing edited yet";

    // Opens the picker by hand instead of through AddChipObject, to read the offered types before
    // choosing one.
    Click(kDialog + "addChipObjectButton");
    EXPECT_EQ(Picker().Keys(), (std::vector<std::string>{"Empty", "step_number_can", "simple", "bomb"}));
    Pick("simple");
    ASSERT_EQ(Level().chips.size(), 2u);
    const ChipObjectConfig& simple = Chip(1);
    // Id 0 belongs to the locked first entry, so a new chip object must get another.
    EXPECT_NE(simple.id, 0);
    EXPECT_EQ(simple.name, "Simple");
    EXPECT_EQ(simple.config->type, "simple");
    EXPECT_EQ(KeysOf(simple.config->ps), (std::vector<std::string>{"color_id", "kind", "layer"}))
        << "the colour first, then the catalogue's order";
    EXPECT_EQ(*simple.config->ps.Find("color_id"), "3");
    EXPECT_EQ(*simple.config->ps.Find("kind"), "b");
    EXPECT_EQ(*simple.config->ps.Find("layer"), "1");

    // The new chip object is open for editing.
    ASSERT_TRUE(PaneShown());
    EXPECT_EQ(Library().SelectedChipObjectItem(), &Row(1));
    EXPECT_EQ(Background(Row(1)), kGrey);
    EXPECT_EQ(ui.Text(kPane + "chipDisplayNameInput"), "Simple");
    EXPECT_EQ(ui.Text(kPane + "chipTypeSelectButton"), "Simple");
    EXPECT_TRUE(ui.Interactable(kPane + "addBuffButton"));
    // Three properties are stored but two rows are shown: "color_id" comes from the type's
    // attribute, not from a property descriptor, and gets no row.
    ASSERT_EQ(Library().ChipPropertyItems().size(), 2u);
    EXPECT_EQ(Library().ChipPropertyItems()[0]->GetKey(), "kind");
    EXPECT_EQ(Library().ChipPropertyItems()[1]->GetValue(), "1");
    // Two rows of 40 plus 10 make 90.
    EXPECT_EQ(Library().chipPropertyContainer->SizeDelta().y, 90);

    // Two entries of one type each get their own id; the edit button moves the highlight.
    AddChipObject("simple");
    EXPECT_NE(Chip(1).id, Chip(2).id);
    ASSERT_TRUE(ui.Click(RowPath(1, "editButton"))) << ui.Why();
    Frames(1);
    // Both the row and its select button turn grey, and the row edited before goes back to white.
    EXPECT_EQ(Background(Row(1)), kGrey);
    EXPECT_EQ(Row(1).selectButton->Owner().GetComponent<engine::ui::Image>()->color, kGrey);
    EXPECT_EQ(Background(Row(2)), kWhite);
    // Compares addresses: the row holds the level's own record, so edits made through it need no
    // copying back.
    EXPECT_EQ(Library().SelectedChipObjectItem()->config.get(), &Chip(1));
}

TEST_F(ChipObjectLib, RowsStandInTwoColumnsAndTheContainerIsAsHighAsItsLines) {
    OpenLevel(3, 3);
    // Two rows share a line of 50, and an odd last one takes a line to itself: 3 chip objects need
    // 2 lines, so 100.
    struct Case {
        size_t chips;
        float height;
    };
    for (Case c : {Case{1, 50}, Case{2, 50}, Case{3, 100}, Case{4, 100}, Case{5, 150}}) {
        SCOPED_TRACE(c.chips);
        // Drops what the previous pass added and keeps only chip object 0, so each case starts
        // from the same list.
        Level().chips.resize(1);
        for (size_t k = 1; k < c.chips; ++k) {
            auto chip = std::make_shared<ChipObjectConfig>();
            // Ids start at 11, clear of chip object 0 and of each other.
            chip->id = static_cast<int>(10 + k);
            chip->name = "chip " + std::to_string(k);
            chip->config->type = "bomb";
            Level().chips.push_back(chip);
        }
        ShowLibrary();
        EXPECT_EQ(Library().chipObjectContainer->SizeDelta(), engine::Vec2(0, c.height));
        ASSERT_EQ(Library().ChipObjectItems().size(), c.chips);
        for (size_t k = 0; k < c.chips; ++k) {
            auto* rect = engine::ui::RectTransform::Of(Row(k).Owner());
            const float column = static_cast<float>(k % 2);
            EXPECT_EQ(rect->AnchorMin(), engine::Vec2(0.5f * column, 1)) << k;
            EXPECT_EQ(rect->AnchorMax(), engine::Vec2(0.5f * column + 0.5f, 1)) << k;
            EXPECT_EQ(rect->AnchoredPosition(), engine::Vec2(0, -50.f * static_cast<float>(k / 2))) << k;
            EXPECT_EQ(Row(k).config, Level().chips[k]);
            EXPECT_EQ(ui.Text(RowPath(k, "selectButton")), Level().chips[k]->name.value_or(""));
        }
        // Closed before the next pass changes the list, so that each pass shows the dialog afresh.
        Library().Hide();
    }
}

TEST_F(ChipObjectLib, RetypingResetsThePropertiesWithoutColourAndEmptyTakesTheBuffs) {
    OpenLevel(3, 3);
    ShowLibrary();
    AddChipObject("simple");
    // Index 2, after the two chip objects the level opens with. The same record is followed
    // through every retype below, which shows that retyping edits it in place.
    ChipObjectConfig& chip = Chip(2);
    Click(kPane + "addBuffButton");
    Pick("ice");
    Click(kPane + "addContainerButton");
    Pick("cage");
    ASSERT_EQ(chip.config->attachs.size(), 1u);
    // Gives it a name that no type has, so the retypes below would be caught if they wrote the
    // type's name over it.
    ASSERT_TRUE(ui.Type(kPane + "chipDisplayNameInput", "mine")) << ui.Why();

    Click(kPane + "chipTypeSelectButton");
    Pick("bomb");
    EXPECT_EQ(chip.config->type, "bomb");
    EXPECT_EQ(KeysOf(chip.config->ps), (std::vector<std::string>{"power"})) << "no colour on a retype";
    EXPECT_EQ(ui.Text(kPane + "chipTypeSelectButton"), "Bomb");
    EXPECT_EQ(chip.name, "mine") << "the name stays";
    EXPECT_EQ(chip.config->attachs.size(), 1u);
    EXPECT_EQ(chip.config->containers.size(), 1u);
    ASSERT_EQ(Library().ChipPropertyItems().size(), 1u);
    EXPECT_EQ(Library().ChipPropertyItems()[0]->GetValue(), "0.5");

    // Going back to the coloured type shows that only adding writes "color_id": here the catalogue
    // gives "simple" colour 3, yet just "kind" and "layer" return.
    Click(kPane + "chipTypeSelectButton");
    Pick("simple");
    EXPECT_EQ(KeysOf(chip.config->ps), (std::vector<std::string>{"kind", "layer"}));

    Click(kPane + "chipTypeSelectButton");
    // This is the one retype that touches the buffs. The container added above must survive it.
    Pick("Empty");
    EXPECT_TRUE(chip.config->attachs.empty()) << "an Empty chip carries no buffs";
    EXPECT_TRUE(Library().BuffItems().empty());
    EXPECT_EQ(chip.config->containers.size(), 1u) << "containers stay";
    EXPECT_FALSE(ui.Interactable(kPane + "addBuffButton"));
    EXPECT_TRUE(Library().ChipPropertyItems().empty());

    // Another chip object of a real type unlocks the button again.
    ASSERT_TRUE(ui.Click(RowPath(1, "editButton"))) << ui.Why();
    Frames(1);
    EXPECT_TRUE(ui.Interactable(kPane + "addBuffButton"));
    EXPECT_EQ(ui.Text(kPane + "chipTypeSelectButton"), "Can");
}

TEST_F(ChipObjectLib, PropertyRowsWriteOnlyTheRecordTheyShow) {
    OpenLevel(3, 3);
    ShowLibrary();
    AddChipObject("simple");
    ChipConfig& chip = *Chip(2).config;
    const std::string chipRows = kPane + "chipPropertyList/chipPropertyContainer/";
    // A property row's name carries its kind and its index among the rows, so "layer", the second
    // property, is Int_1. Its range is 1 to 5, which turns the typed 9 into 5.
    ASSERT_TRUE(ui.Type(chipRows + "PropertyItem_Int_1/input", "9")) << ui.Why();
    EXPECT_EQ(*chip.ps.Find("layer"), "5") << "clamped to the descriptor's range";
    // The list shows the display values, and the record gets the matching stored value: "A" is
    // written as "a".
    ASSERT_TRUE(ui.Choose(chipRows + "PropertyItem_Enum_0/dropdown", "A")) << ui.Why();
    EXPECT_EQ(*chip.ps.Find("kind"), "a");

    // Two buffs of one type, so that a write landing on the wrong record, or on a shared one,
    // would show.
    for (int i = 0; i < 2; ++i) {
        Click(kPane + "addBuffButton");
        Pick("ice");
    }
    Click(kPane + "addBuffButton");
    Pick("chain");
    ASSERT_EQ(chip.attachs.size(), 3u);
    EXPECT_EQ(*chip.attachs[0]->ps.Find("hp"), "2");
    EXPECT_TRUE(chip.attachs[2]->ps.empty());
    // Compares pointers: each added buff has its own record, not one shared by type.
    EXPECT_NE(chip.attachs[0], chip.attachs[1]);
    ASSERT_EQ(Library().BuffItems().size(), 3u);
    // Three rows of 40 plus 10 make 130, and the rows stand at -5, -45 and -85.
    EXPECT_EQ(Library().buffContainer->SizeDelta().y, 130);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(Position(*Library().BuffItems()[i]), engine::Vec2(5, -5 - 40.f * static_cast<float>(i)));

    const std::string buffs = kPane + "buffList/buffContainer/";
    ASSERT_TRUE(ui.Click(buffs + "TypeItem_1/EditButton")) << ui.Why();
    Frames(1);
    EXPECT_EQ(Library().SelectedBuffItem(), Library().BuffItems()[1].get());
    EXPECT_EQ(Background(*Library().BuffItems()[1]), kGrey);
    ASSERT_EQ(Library().BuffPropertyItems().size(), 1u);
    // The buff's property rows have their own container and count from 0 again, so Int_0 here is
    // "hp" and not a property of the chip.
    ASSERT_TRUE(ui.Type(kPane + "buffPropertyList/buffPropertyContainer/PropertyItem_Int_0/input", "7"))
        << ui.Why();
    EXPECT_EQ(*chip.attachs[1]->ps.Find("hp"), "7");
    EXPECT_EQ(*chip.attachs[0]->ps.Find("hp"), "2") << "the other buff of that type is untouched";
    EXPECT_EQ(*chip.ps.Find("layer"), "5");

    // A buff row's type list retypes its own record with the new defaults; the list starts again.
    ASSERT_TRUE(ui.Choose(buffs + "TypeItem_1/TypeDropdown", "Chain")) << ui.Why();
    EXPECT_EQ(chip.attachs[1]->type, "chain");
    EXPECT_TRUE(chip.attachs[1]->ps.empty());
    EXPECT_EQ(chip.attachs[0]->type, "ice");
    EXPECT_TRUE(Library().BuffPropertyItems().empty());
    EXPECT_EQ(Library().SelectedBuffItem(), nullptr);

    // Removing the first buff moves the retyped one from index 1 to index 0, which is why "chain"
    // is expected there.
    ASSERT_TRUE(ui.Click(buffs + "TypeItem_0/DeleteButton")) << ui.Why();
    Frames(1);
    ASSERT_EQ(chip.attachs.size(), 2u);
    EXPECT_EQ(chip.attachs[0]->type, "chain");
    EXPECT_EQ(Library().BuffItems().size(), 2u);

    // Containers work alike, in their own lists.
    Click(kPane + "addContainerButton");
    Pick("cage");
    // Adding a container does not open its properties, so its edit button is pressed before the
    // property row is used.
    ASSERT_TRUE(ui.Click(kPane + "containerList/containerContainer/TypeItem_0/EditButton")) << ui.Why();
    Frames(1);
    ASSERT_TRUE(
        ui.Type(kPane + "containerPropertyList/containerPropertyContainer/PropertyItem_Int_0/input", "3"))
        << ui.Why();
    ASSERT_EQ(chip.containers.size(), 1u);
    // 3 is the top of the range of "lock" and is kept as typed. The two remaining buffs are not
    // touched by it.
    EXPECT_EQ(*chip.containers[0]->ps.Find("lock"), "3");
    EXPECT_EQ(chip.attachs.size(), 2u);
}

TEST_F(ChipObjectLib, ThePropertyListSkipsUnknownKindsAndShowsNothingForAMissingType) {
    // Adds a chip object whose type is in no catalogue. It becomes index 2, after the two that the
    // level already has.
    OpenLevel(3, 3, {}, [](LevelConfig& level) {
        auto gone = std::make_shared<ChipObjectConfig>();
        gone->id = 8;
        gone->name = "Gone";
        gone->config->type = "vanished";
        gone->config->ps.Set("x", "1");
        level.chips.push_back(gone);
    });
    // A descriptor of a kind the rows do not know, between two known ones.
    std::shared_ptr<UIInfoConfig> simple =
        store->GetUIInfoConfigByName(LevelEditor::LevelEditorDataManager::CHIP_INFO_CONFIG, "simple");
    auto odd = std::make_shared<PropertyConfig>();
    odd->name = "odd";
    // Built anew because the map keeps insertion order, and the odd descriptor has to stand
    // between the two known ones.
    OrderedMap<std::string, std::shared_ptr<PropertyConfig>> properties;
    properties.Set("kind", *simple->properties.Find("kind"));
    properties.Set("odd", odd);
    properties.Set("layer", *simple->properties.Find("layer"));
    simple->properties = properties;

    ShowLibrary();
    AddChipObject("simple");
    const auto& rows = Library().ChipPropertyItems();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->GetKey(), "kind");
    // Row places count the rows made, not the descriptors: the second row stands at -45, where the
    // skipped one would have been.
    EXPECT_EQ(Position(*rows[0]), engine::Vec2(5, -5));
    EXPECT_EQ(rows[1]->GetKey(), "layer");
    EXPECT_EQ(Position(*rows[1]), engine::Vec2(5, -45)) << "the unknown kind takes no place";
    // The height does count the skipped descriptor: 3 times 40 plus 10 is 130, though two rows
    // would need only 90.
    EXPECT_EQ(Library().chipPropertyContainer->SizeDelta().y, 130) << "sized for every descriptor";

    // A chip type the catalogue no longer has: no type name, no rows, the record kept.
    ASSERT_TRUE(ui.Click(RowPath(2, "editButton"))) << ui.Why();
    Frames(1);
    ASSERT_TRUE(PaneShown());
    EXPECT_EQ(ui.Text(kPane + "chipTypeSelectButton"), "");
    EXPECT_TRUE(Library().ChipPropertyItems().empty());
    EXPECT_EQ(Chip(2).config->type, "vanished");
    EXPECT_EQ(*Chip(2).config->ps.Find("x"), "1");
}

TEST_F(ChipObjectLib, RenamingAndRemovingReachTheBoardWhenTheDialogCloses) {
    OpenLevel(3, 3, {}, [](LevelConfig& level) {
        // Two cells use chip object 5 but only (0,0) is selected, so (1,0) can show that the
        // change also reaches cells outside the selection.
        for (const auto& cell : level.gts)
            if (cell->c == Coord{0, 0} || cell->c == Coord{1, 0}) cell->p->chip = 5;
    });
    ClickCell(0, 0);
    EXPECT_EQ(ui.Text(kContent + "chipSelect"), "Can");
    Click(kContent + "EditChip");
    ASSERT_TRUE(Library().IsShown());
    EXPECT_EQ(Library().SelectedChipObjectItem(), &Row(1)) << "opened at the cells' chip object";
    // The quotes check that a name with such characters comes through the input, the record and
    // both captions unchanged.
    ASSERT_TRUE(ui.Type(kPane + "chipDisplayNameInput", "Tin \"can\"")) << ui.Why();
    EXPECT_EQ(Chip(1).name, "Tin \"can\"");
    EXPECT_EQ(ui.Text(RowPath(1, "selectButton")), "Tin \"can\"") << "the row's label at every change";
    Click(kDialog + "closeButton");
    EXPECT_FALSE(Library().IsShown());
    EXPECT_EQ(ui.Text(kContent + "chipSelect"), "Tin \"can\"") << "the terrain caption follows on closing";

    Click(kContent + "EditChip");
    // The dialog opened with this row selected, so removing it must also clear the selection, the
    // pane and the property rows.
    ASSERT_TRUE(ui.Click(RowPath(1, "removeButton"))) << ui.Why();
    Frames(1);
    EXPECT_EQ(Level().chips.size(), 1u);
    EXPECT_FALSE(PaneShown());
    EXPECT_EQ(Library().SelectedChipObjectItem(), nullptr);
    EXPECT_TRUE(Library().ChipPropertyItems().empty());
    // The level has already lost the chip object here. The cell views are refreshed by closing,
    // not by the removal.
    EXPECT_EQ(View(0, 0)->GetChipType(), "step_number_can") << "drawn as before until the dialog closes";
    Click(kDialog + "closeButton");
    // The id is left dangling on purpose of the rule that removal does not rewrite cells; a
    // missing id is drawn as chip object 0.
    EXPECT_EQ(View(0, 0)->config()->p->chip, 5) << "cells keep the id";
    EXPECT_EQ(View(1, 0)->GetChipType(), "Empty") << "drawn as chip object 0";
}

TEST_F(ChipObjectLib, AsAPickerTheSelectButtonHandsTheIdBackAndBothModesAreModal) {
    OpenLevel(3, 3);
    // Collects every id handed back, so a second or unwanted call would show as an extra entry.
    std::vector<int> chosen;
    Library().Show([&chosen](int id) { chosen.push_back(id); });
    Frames(1);
    EXPECT_TRUE(Library().IsPicker());
    EXPECT_TRUE(Manager().isBlockInput);
    // The click must fail, and the driver's reason must name the dialog as what covers the toggle,
    // which rules out other causes such as a wrong path.
    EXPECT_FALSE(ui.Click(kPanel + "ActiveToggle"));
    EXPECT_NE(ui.Why().find("is covered by Editor/ChipObjectLib"), std::string::npos) << ui.Why();
    ClickCell(2, 2);
    EXPECT_TRUE(Selection().empty()) << "the board is blocked";
    // The editing controls work in picker mode too.
    ASSERT_TRUE(ui.Click(RowPath(1, "editButton"))) << ui.Why();
    Frames(1);
    EXPECT_TRUE(PaneShown());
    // Row 1 is chip object 5: the callback gets the id, not the row's index.
    ASSERT_TRUE(ui.Click(RowPath(1, "selectButton"))) << ui.Why();
    Frames(1);
    EXPECT_EQ(chosen, std::vector<int>{5});
    EXPECT_FALSE(Library().IsShown());
    EXPECT_FALSE(Library().IsPicker()) << "the callback is forgotten";
    EXPECT_FALSE(Manager().isBlockInput);

    // Opened for editing, the same button only closes.
    Library().Show(5);
    Frames(1);
    ASSERT_TRUE(ui.Click(RowPath(0, "selectButton"))) << ui.Why();
    Frames(1);
    // Still the single entry from the first round, so the earlier callback was not called again.
    EXPECT_EQ(chosen, std::vector<int>{5});
    EXPECT_FALSE(Library().IsShown());
    EXPECT_FALSE(Manager().isBlockInput);
    // The same click that did nothing under the dialog now selects the cell, so the block was
    // fully lifted.
    ClickCell(2, 2);
    EXPECT_EQ(Selection(), std::vector<std::string>{"(2,2)"});
}

}  // namespace
}  // namespace leveltest

// The rows the editor's panels build their lists from, cloned from the scene's templates and worked through
// the UI driver: integer and decimal property rows (clamping, the text written back, text that is no
// number), the enum row (binding reports nothing, the stored value behind the shown text), and the type row
// (retyping the record at its position in every selected cell, or its own record in a chip object's rows;
// edit, delete, highlight and lock).
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "leveleditor/panels/PropertyItem.h"
#include "leveleditor/panels/TypeItem.h"
#include "leveleditor/tests/EditorSceneFixture.h"

namespace leveltest {
namespace {

// A test calls OpenOn first and Row afterwards, because Row parents its clones to the
// "Editor/Rows" object that OpenOn creates once the scene is open. The rows are then worked
// through ui by path, and their effect is read from the shown text, from reports or from the
// level's records.
class Rows : public EditorScene {
protected:
    void SetUp() override {
        EditorScene::SetUp();
        WriteCatalogue("block_info_config.xml",
                       "<list><b name=\"ice\" display_name=\"Ice\">"
                       "<int name=\"layer\" display_name=\"Layer\" default_value=\"1\" min_value=\"1\""
                       " max_value=\"3\"/></b><b name=\"wood\" display_name=\"Wood\"/></list>");
        // The entry order matters here: jelly is at index 0, which is what a row with an unknown
        // type falls back to. The defaults of moss, kind b and speed 0.5, are what a record
        // retyped to Moss is expected to hold.
        WriteCatalogue("surface_info_config.xml",
                       "<list><s name=\"jelly\" display_name=\"Jelly\">"
                       "<int name=\"level\" display_name=\"Level\" default_value=\"1\" min_value=\"1\""
                       " max_value=\"2\"/></s>"
                       "<s name=\"moss\" display_name=\"Moss\">"
                       "<enum name=\"kind\" display_name=\"Kind\" default_value=\"b\" value_range=\"a,b\""
                       " display_value_range=\"A,B\"/>"
                       "<float name=\"speed\" display_name=\"Speed\" default_value=\"0.5\" min_value=\"0\""
                       " max_value=\"1\"/></s></list>");
        // chain has no properties and rope has one with default 4, so a retype from chain to rope
        // must both drop the old properties and bring in m:4.
        WriteCatalogue("chip_child_info_config.xml",
                       "<list><c name=\"chain\" display_name=\"Chain\"/>"
                       "<c name=\"rope\" display_name=\"Rope\"><int name=\"m\" display_name=\"M\""
                       " default_value=\"4\" min_value=\"0\" max_value=\"9\"/></c></list>");
    }

    // Opens the editor on the level and makes the container the test's rows go into.
    void OpenOn(const LevelConfig& level) {
        // The level is written before Open so that the editor finds it, and the container is made
        // after Open because its parent "Editor" is looked up in the opened scene.
        WriteLevel(level);
        Open();
        engine::GameObject* rows = engine::GameObject::Create("Rows", engine::scene::Find("Editor"));
        auto* rect = rows->AddComponent<engine::ui::RectTransform>();
        // Anchors and pivot all lie at the top centre, so the 400 x 400 box hangs down from a
        // point 100 units below its parent's top edge.
        rect->AnchorMin({0.5f, 1});
        rect->AnchorMax({0.5f, 1});
        rect->Pivot({0.5f, 1});
        rect->AnchoredPosition({0, -100});
        rect->SizeDelta({400, 400});
    }
    // A row cloned from the scene's template, placed `n` rows down the container.
    template <class T>
    T* Row(const char* name, int n = 0) {
        // The clone keeps the template's name, which is why the tests reach it as
        // "Editor/Rows/<template>". Two clones of one template therefore share a path; a test that
        // needs the second by path has to rename it.
        engine::GameObject* clone =
            engine::Instantiate(*engine::scene::Find(std::string("Editor/Templates/") + name, true),
                                engine::scene::Find("Editor/Rows"));
        clone->SetActive(true);
        // Rows are 40 units apart: n = 0 lands at y = -20 and n = 1 at y = -60.
        engine::ui::RectTransform::Of(*clone)->AnchoredPosition({0, -20.f - 40.f * static_cast<float>(n)});
        return clone->GetComponent<T>();
    }
    // Counts the reports of a row.
    void Count(PropertyItem* row) {
        // An entry joins key and value, for example "hp=25", so one comparison checks which row
        // reported, what it reported and how often.
        row->OnValueChanged = [this](PropertyItem* r) {
            reports.push_back(r->GetKey() + "=" + r->GetValue());
        };
    }
    std::vector<std::string> reports;
};

// Two rows are bound side by side and driven by one table of typed texts. A text that parses is
// clamped, rewritten in the input and reported once; a text that does not parse stays as typed and
// is not reported.
TEST_F(Rows, NumberRowsClampTheTypedNumberWriteItBackAndReportIt) {
    OpenOn(LevelConfig(1, 1, 3, 3));
    auto whole = std::make_shared<PropertyConfig_Int>();
    whole->name = "hp";
    whole->displayName = "HP";
    whole->value = "5";
    // With the range 1 to 25, a typed 30 becomes 25, while 0 and -3 both become 1.
    whole->minValue = 1;
    whole->maxValue = 25;
    auto* wholeRow = Row<PropertyItem_Int>("PropertyItem_Int", 0);
    wholeRow->config(whole);
    auto decimal = std::make_shared<PropertyConfig_Float>();
    decimal->name = "speed";
    decimal->displayName = "Speed";
    decimal->value = "0.5";
    // The lower bound turns -20 into -10. The upper bound is far above 1e8, so that case shows how
    // a number is written and not how it is clamped.
    decimal->minValue = -10;
    decimal->maxValue = 1e9f;
    auto* decimalRow = Row<PropertyItem_Float>("PropertyItem_Float", 1);
    decimalRow->config(decimal);
    Count(wholeRow);
    Count(decimalRow);
    EXPECT_EQ(Text("Editor/Rows/PropertyItem_Int/title"), "HP");
    EXPECT_EQ(Text("Editor/Rows/PropertyItem_Int/input"), "5");
    EXPECT_EQ(Text("Editor/Rows/PropertyItem_Float/input"), "0.5");
    EXPECT_TRUE(reports.empty()) << "binding reports nothing";

    // A reported case is expected to report exactly the shown text, so the table needs no separate
    // column for the reported value.
    struct Case {
        const char* row;
        const char* typed;
        const char* shown;  // the input afterwards
        bool reported;
    };
    // Spaces around a whole number are accepted, but 99999999999 does not fit a 32-bit int and is
    // refused instead of being clamped to 25. Decimals come back in a short form: 3.14159274 as
    // 3.141593, 25.0 as 25 and 1e8 as 1e+08. The text 1e39 is beyond the float range of about
    // 3.4e38, and a decimal comma is no number.
    const Case cases[] = {
        {"PropertyItem_Int", "30", "25", true},
        {"PropertyItem_Int", " 7 ", "7", true},
        {"PropertyItem_Int", "0", "1", true},
        {"PropertyItem_Int", "-3", "1", true},
        {"PropertyItem_Int", "abc", "abc", false},
        {"PropertyItem_Int", "99999999999", "99999999999", false},
        {"PropertyItem_Int", "1.5", "1.5", false},
        {"PropertyItem_Float", "3.14159274", "3.141593", true},
        {"PropertyItem_Float", "0.1", "0.1", true},
        {"PropertyItem_Float", "25.0", "25", true},
        {"PropertyItem_Float", "1e8", "1e+08", true},
        {"PropertyItem_Float", "-20", "-10", true},
        {"PropertyItem_Float", "NaN", "NaN", false},
        {"PropertyItem_Float", "Infinity", "Infinity", false},
        {"PropertyItem_Float", "1e39", "1e39", false},
        {"PropertyItem_Float", "1,5", "1,5", false},
    };
    for (const Case& c : cases) {
        // Without clearing, the reports of the case before would be counted again and an
        // unreported case would seem to have reported.
        reports.clear();
        const std::string input = std::string("Editor/Rows/") + c.row + "/input";
        ASSERT_TRUE(ui.Type(input, c.typed)) << ui.Why();
        EXPECT_EQ(Text(input), c.shown) << c.row << " \"" << c.typed << '"';
        // The table names two rows, so whatever is not the integer row is the decimal one with key
        // "speed".
        const std::string key = c.row == std::string("PropertyItem_Int") ? "hp" : "speed";
        EXPECT_EQ(reports,
                  c.reported ? std::vector<std::string>{key + "=" + c.shown} : std::vector<std::string>{})
            << c.row << " \"" << c.typed << '"';
    }
    // The accepted entries gave 25, 7, 1 and 1, yet the bound record still holds 5. Whoever
    // listens to OnValueChanged has to store the new value.
    EXPECT_EQ(whole->value, "5") << "the row writes no record";
}

// The row works by position: the stored "2" is at index 1 of valueRange, so the text at index 1,
// "Green", is shown. Choosing "Blue" at index 2 reports the stored "3" and not the text.
TEST_F(Rows, AnEnumRowShowsTheStoredValueAndReportsOnlyTheUsersChoice) {
    OpenOn(LevelConfig(1, 1, 3, 3));
    auto property = std::make_shared<PropertyConfig_Enum>();
    property->name = "color";
    property->displayName = "Colour";
    // The two lists run in parallel, so their order has to match: entry i of the first is stored
    // when entry i of the second is chosen.
    property->valueRange = {"1", "2", "3"};
    property->displayValueRange = {"Red", "Green", "Blue"};
    property->value = "2";
    auto* row = Row<PropertyItem_Enum>("PropertyItem_Enum");
    row->config(property);
    Count(row);
    EXPECT_EQ(Text("Editor/Rows/PropertyItem_Enum/title"), "Colour");
    EXPECT_EQ(Text("Editor/Rows/PropertyItem_Enum/dropdown"), "Green");
    EXPECT_EQ(row->GetValue(), "2");
    EXPECT_TRUE(reports.empty());
    ASSERT_TRUE(ui.Choose("Editor/Rows/PropertyItem_Enum/dropdown", "Blue")) << ui.Why();
    EXPECT_EQ(reports, std::vector<std::string>{"color=3"});

    // A value the range does not hold shows the first allowed one; a range shorter than the shown texts gives
    // no value where it ends.
    auto odd = std::make_shared<PropertyConfig_Enum>();
    // The stored "zz" is missing from the one-entry range, so the row falls back to index 0, which
    // gives the value "a" and the text "A".
    odd->name = "kind";
    odd->valueRange = {"a"};
    odd->displayValueRange = {"A", "B"};
    odd->value = "zz";
    auto* oddRow = Row<PropertyItem_Enum>("PropertyItem_Enum", 1);
    // The first enum row already uses the template's name, and the new name gives this row a path
    // of its own.
    oddRow->Owner().Name("Odd");
    oddRow->config(odd);
    EXPECT_EQ(oddRow->GetValue(), "a");
    EXPECT_EQ(Text("Editor/Rows/Odd/dropdown"), "A");
    // Index 1 exists among the two shown texts but lies past the end of the one-entry valueRange.
    // GetValue must check the length and return an empty string instead of reading beyond the
    // list.
    oddRow->dropdown->Value(1);
    EXPECT_EQ(oddRow->GetValue(), "");
}

// A level whose cells (0,0) and (1,0) hold surfaces and blocks, and (2,0) a platform with no surfaces.
LevelConfig Surfaces() {
    LevelConfig level(1, 1, 3, 3);
    auto typed = [](const char* type, PropMap ps) {
        auto r = std::make_shared<CustomDataConfig>();
        r->type = type;
        r->ps = std::move(ps);
        return r;
    };
    // Cells are added in order of x, so gts[0], gts[1] and gts[2] are the cells (0,0), (1,0) and
    // (2,0), and the tests index them that way. The record comes with its platform p, which is
    // filled below without being created here.
    for (int x = 0; x < 3; ++x) {
        auto cell = std::make_shared<GroundTerrainConfig>();
        cell->c = {x, 0};
        level.gts.push_back(cell);
    }
    level.gts[0]->p->uppers = {typed("ice", {{"layer", "3"}})};
    // The two jellies differ in level so that a check can tell which position was retyped: level 2
    // is at index 0 and level 1 at index 1.
    level.gts[0]->p->lowers = {typed("jelly", {{"level", "2"}}), typed("jelly", {{"level", "1"}})};
    level.gts[1]->p->lowers = {typed("moss", {{"kind", "a"}}), typed("jelly", {{"level", "2"}})};
    return level;
}

// Turns a list into one line that a test can compare whole, such as "jelly{level:2;}
// moss{kind:b;speed:0.5;}". A record without a type appears as "?" and an empty list gives an
// empty string.
std::string Records(const std::vector<std::shared_ptr<CustomDataConfig>>& list) {
    std::string out;
    for (const auto& r : list) {
        // The right side is built before it is appended, so out.empty() still sees the text of the
        // earlier records, and the space is left out before the first record alone.
        out += (out.empty() ? "" : " ") + r->type.value_or("?") + "{";
        for (const auto& [k, v] : r->ps)
            out += k + ":" + v + ";";
        out += "}";
    }
    return out;
}

// The row is bound to one record of the first cell, but a choice made by the user acts through the
// row's index on the same list in the other selected cells too.
TEST_F(Rows, ATypeRowRetypesTheRecordAtItsPositionInEverySelectedCell) {
    OpenOn(Surfaces());
    ClickCell(0, 0);
    // The third argument adds the cell to the selection instead of replacing it. The count of 3 is
    // asserted because the later checks mean nothing with fewer cells selected.
    ClickCell(1, 0, true);
    ClickCell(2, 0, true);
    ASSERT_EQ(Selection().size(), 3u);
    // Held by reference, so the checks after the choice read the level that the row has edited.
    LevelConfig& level = Level();

    std::vector<TypeItem*> changed;
    auto* row = Row<TypeItem>("TypeItem");
    row->Init(
        "surface_info_config", [&](TypeItem* r) { changed.push_back(r); }, nullptr, nullptr);
    // The index has to agree with the record bound next: both name position 1. It is the index,
    // not the bound record, that finds the entry in the second cell.
    row->index = 1;
    row->config(level.gts[0]->p->lowers[1]);
    EXPECT_EQ(Text("Editor/Rows/TypeItem/TypeDropdown"), "Jelly");
    EXPECT_TRUE(changed.empty()) << "binding is no edit";

    ASSERT_TRUE(ui.Choose("Editor/Rows/TypeItem/TypeDropdown", "Moss")) << ui.Why();
    EXPECT_EQ(changed, std::vector<TypeItem*>{row});
    // The old level:1 is gone and the new record holds the catalogue defaults of moss, while the
    // jelly at position 0 keeps its level 2.
    EXPECT_EQ(Records(level.gts[0]->p->lowers), "jelly{level:2;} moss{kind:b;speed:0.5;}");
    // This cell's moss at position 0 keeps kind a although it has the chosen type, because entries
    // are picked by position and not by type.
    EXPECT_EQ(Records(level.gts[1]->p->lowers), "moss{kind:a;} moss{kind:b;speed:0.5;}");
    EXPECT_EQ(Records(level.gts[0]->p->uppers), "ice{layer:3;}") << "the blocks stay";
    EXPECT_EQ(Records(level.gts[2]->p->lowers), "") << "a list too short for the row is skipped";

    // A record of a type the catalogue lacks shows the first type and stays as it is.
    auto lava = std::make_shared<CustomDataConfig>();
    // The dropdown has no entry for this type, so index 0 stands for "Jelly" on screen while the
    // record keeps "lava". What the dropdown shows is thus no proof of the stored type.
    lava->type = "lava";
    auto* other = Row<TypeItem>("TypeItem", 1);
    other->Init("surface_info_config", nullptr, nullptr, nullptr);
    other->config(lava);
    EXPECT_EQ(other->typeDropdown->Value(), 0);
    EXPECT_EQ(lava->type, "lava");
}

// The catalogue name given to Init separates this case from the one above: with the chip child
// catalogue the row edits its bound record and leaves the selected cell alone.
TEST_F(Rows, AChipObjectsTypeRowRetypesOnlyItsOwnRecord) {
    OpenOn(Surfaces());
    // The selected cell has entries at index 0 in both lists, and the row's index is 0 as well. A
    // row that wrote to the selection by mistake would change the jelly or the ice checked at the
    // end.
    ClickCell(0, 0);
    auto buff = std::make_shared<CustomDataConfig>();
    buff->type = "chain";
    // This property is not one of rope's, so its absence from "rope{m:4;}" shows that a retype
    // discards the old properties. The test reads its own pointer, so the record must be changed
    // in place.
    buff->ps.Set("x", "1");
    auto* row = Row<TypeItem>("TypeItem");
    row->Init("chip_child_info_config", nullptr, nullptr, nullptr);  // no callback, index 0
    row->config(buff);
    ASSERT_TRUE(ui.Choose("Editor/Rows/TypeItem/TypeDropdown", "Rope")) << ui.Why();
    EXPECT_EQ(Records({buff}), "rope{m:4;}");
    EXPECT_EQ(Records(Level().gts[0]->p->lowers), "jelly{level:2;} jelly{level:1;}");
    EXPECT_EQ(Records(Level().gts[0]->p->uppers), "ice{layer:3;}");
}

// The last two arguments of Init are the edit and delete callbacks, in that order. Each pushes a
// word of its own, so a swapped pair or a double call would show in the list.
TEST_F(Rows, ATypeRowsButtonsHighlightAndLock) {
    OpenOn(LevelConfig(1, 1, 3, 3));
    std::vector<std::string> calls;
    auto* row = Row<TypeItem>("TypeItem");
    row->Init(
        "block_info_config", nullptr, [&](TypeItem*) { calls.push_back("edit"); },
        [&](TypeItem*) { calls.push_back("remove"); });
    // A record without a type is enough here, since the buttons pass on the row and do not depend
    // on what it holds.
    row->config(std::make_shared<CustomDataConfig>());
    Click("Editor/Rows/TypeItem/EditButton");
    Click("Editor/Rows/TypeItem/DeleteButton");
    EXPECT_EQ(calls, (std::vector<std::string>{"edit", "remove"}));

    auto* bare = Row<TypeItem>("TypeItem", 1);
    // Without callbacks the handlers have nothing to call. No expectation follows them, because
    // getting past both calls is the check.
    bare->Init("block_info_config", nullptr, nullptr, nullptr);
    bare->OnEditClicked();
    bare->OnDeleteClicked();  // no callbacks: nothing happens

    // The image is looked up once and its colour read after each call: half grey for the
    // highlight, then plain white.
    const engine::ui::Image* background = row->Owner().GetComponent<engine::ui::Image>();
    row->HighLight();
    EXPECT_EQ(background->color, engine::Color(0.5f, 0.5f, 0.5f, 1));
    row->CancelHighLight();
    EXPECT_EQ(background->color, engine::Color(1, 1, 1, 1));

    // A locked dropdown makes the driver refuse the choice. The same choice succeeds after
    // unlocking, which shows that the lock was the reason and not a missing "Wood" entry.
    row->SetDropdownInteractable(false);
    EXPECT_FALSE(ui.Interactable("Editor/Rows/TypeItem/TypeDropdown"));
    EXPECT_FALSE(ui.Choose("Editor/Rows/TypeItem/TypeDropdown", "Wood"));
    row->SetDropdownInteractable(true);
    EXPECT_TRUE(ui.Choose("Editor/Rows/TypeItem/TypeDropdown", "Wood")) << ui.Why();
}

}  // namespace
}  // namespace leveltest

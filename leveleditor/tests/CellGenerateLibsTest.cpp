// The generate library list of the terrain settings panel worked through the UI driver: which cell's list
// the rows show, assigning through the picker, moving and removing within each selected cell's own list,
// ids whose library is gone, and the cells' generator marks.
#include <gtest/gtest.h>

#include "engine/ui/RectTransform.h"
#include "leveleditor/panels/TerrainGenerateLibItem.h"
#include "leveleditor/tests/TerrainSettingsFixture.h"

namespace leveltest {
namespace {

// Ends in an underscore so that a test can append the row's index and a button name. The index is
// the row's place in the shown list, not a library id.
const std::string kRows = kContent + "generateLibList/terrainGenerateLibContainer/TerrainGenerateLibItem_";

class CellGenerateLibs : public TerrainSettings {
protected:
    // A 4 x 4 level with libraries 1, 2, 3, 7 and 9 ("L<id>"); cell (0,0) holds `a`, (1,0) holds `b`.
    void OpenWith(std::vector<int32_t> a, std::vector<int32_t> b) {
        OpenLevel(4, 4, {}, [&](LevelConfig& level) {
            for (int id : {1, 2, 3, 7, 9}) {
                auto lib = std::make_shared<GenerateLibConfig>();
                lib->id = id;
                lib->name = "L" + std::to_string(id);
                level.gls.push_back(lib);
            }
            // Both lists are copied in as given, so a test may pass repeated ids or ids that no
            // library has.
            for (auto& r : level.gts) {
                if (r->c == Coord{0, 0}) r->gls = a;
                if (r->c == Coord{1, 0}) r->gls = b;
            }
        });
    }
    // Returns a copy of the cell's ids, in list order.
    std::vector<int32_t> Gls(int x, int y) { return View(x, y)->config()->gls; }
    // Each row's title and place.
    std::vector<std::string> Rows() {
        std::vector<std::string> out;
        for (const auto& row : Panel().TerrainGenerateLibItems()) {
            engine::Vec2 at = engine::ui::RectTransform::Of(row->Owner())->AnchoredPosition();
            // The height is cut to a whole number so that a row reads like "L2@-25".
            out.push_back(row->titleText->GetText() + "@" + std::to_string(static_cast<int>(at.y)));
        }
        return out;
    }
    // The container's height follows the shown list: 10 plus 40 for each id, so 2 ids give 90 and
    // 4 give 170.
    float Height() {
        return engine::ui::RectTransform::Of(
                   ui.Object(kContent + "generateLibList/terrainGenerateLibContainer"))
            ->SizeDelta()
            .y;
    }
};

TEST_F(CellGenerateLibs, RowsShowTheShortestListAndMovesActOnEachCellsOwnList) {
    OpenWith({1, 2, 3}, {2, 1});
    Select({{0, 0}, {1, 0}});
    // Cell (1,0) holds two ids against three in (0,0), so its order {2, 1} is the one shown, with
    // rows 40 apart.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"L2@-25", "L1@-65"}));
    EXPECT_EQ(Height(), 90);

    Click(kRows + "1/UpButton");  // library 1
    EXPECT_EQ(Gls(0, 0), (std::vector<int32_t>{1, 2, 3})) << "already first there";
    EXPECT_EQ(Gls(1, 0), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"L1@-25", "L2@-65"}));

    // The rows were rebuilt after the move, so library 1 now has index 0. In (0,0) it steps past
    // 2, turning {1, 2, 3} into {2, 1, 3}.
    Click(kRows + "0/DownButton");  // library 1 again
    EXPECT_EQ(Gls(0, 0), (std::vector<int32_t>{2, 1, 3}));
    EXPECT_EQ(Gls(1, 0), (std::vector<int32_t>{2, 1}));
    // Row 1 is library 1 again. It cannot go lower in (1,0), but in (0,0) it still trades places
    // with 3.
    Click(kRows + "1/DownButton");  // library 1, last in (1,0)
    EXPECT_EQ(Gls(0, 0), (std::vector<int32_t>{2, 3, 1}));
    EXPECT_EQ(Gls(1, 0), (std::vector<int32_t>{2, 1}));

    // The row stands for an id, so 2 leaves both cells although their lists differ.
    Click(kRows + "0/DeleteButton");  // library 2
    EXPECT_EQ(Gls(0, 0), (std::vector<int32_t>{3, 1}));
    EXPECT_EQ(Gls(1, 0), (std::vector<int32_t>{1}));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"L1@-25"}));
}

TEST_F(CellGenerateLibs, AssigningAppendsOnlyWhereTheIdIsMissing) {
    OpenWith({1, 2}, {});
    Select({{0, 0}, {1, 0}});
    EXPECT_TRUE(Rows().empty()) << "the shown cell holds none";
    EXPECT_FALSE(Shown(View(1, 0)->GeneratorIcon.get()));
    Click(kContent + "AddGenerateLib");
    // Library ids already held by a selected cell are offered too.
    EXPECT_EQ(Picker().Keys(), (std::vector<std::string>{"1", "2", "3", "7", "9"}));
    Pick("2");
    EXPECT_EQ(Gls(0, 0), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(Gls(1, 0), (std::vector<int32_t>{2}));
    EXPECT_TRUE(Shown(View(1, 0)->GeneratorIcon.get()));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"L2@-25"}));

    Click(kContent + "ClearGenerateLib");
    EXPECT_TRUE(Gls(0, 0).empty());
    EXPECT_TRUE(Gls(1, 0).empty());
    EXPECT_FALSE(Shown(View(0, 0)->GeneratorIcon.get()));
    EXPECT_TRUE(Rows().empty());
}

TEST_F(CellGenerateLibs, RemovingTakesEveryCopyAndMissingLibrariesGetNoRow) {
    OpenWith({7, 99, 9, 7}, {});
    ClickCell(0, 0);
    // The rows close up over 99: the second 7 stands at -105, the third place, not the fourth.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"L7@-25", "L9@-65", "L7@-105"}))
        << "99 has no library, yet the list has room for it";
    EXPECT_EQ(Height(), 170);

    // Called on the panel directly, since a library that no cell holds has no row to click.
    Panel().RemoveGenerateLib(3);  // held by no cell
    EXPECT_EQ(Gls(0, 0), (std::vector<int32_t>{7, 99, 9, 7}));
    // Row 0 is the first 7, yet the copy at the end goes as well, while 99 stays in the data
    // without a row.
    Click(kRows + "0/DeleteButton");
    EXPECT_EQ(Gls(0, 0), (std::vector<int32_t>{99, 9}));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"L9@-25"}));
}

}  // namespace
}  // namespace leveltest

// The type picker and the content manager of the editor scene: the picker's buttons and layout, a choice and
// a close, the board blocked while it is open (counted with the other modal dialogs), a picker shown again
// while open, a callback that throws; the sprite cache the board's views draw through, and the chip colours
// read when the content manager is created.
#include <gtest/gtest.h>

#include <map>

#include "engine/ui/RectTransform.h"
#include "leveleditor/panels/LevelEditorContentManager.h"
#include "leveleditor/panels/TypeSelectManager.h"
#include "leveleditor/tests/EditorSceneFixture.h"

namespace leveltest {
namespace {

using LevelEditor::LevelEditorContentManager;
using LevelEditor::TypeSelectManager;

// Starts each test with an open 3 x 3 level and a closed picker, and keeps the keys the picker
// hands back in the order they come.
class TypeSelector : public EditorScene {
protected:
    void SetUp() override {
        EditorScene::SetUp();
        WriteLevel(1, 1, 3, 3);
        Open();
    }
    // Dereferences the instance unchecked, so it may be used only once SetUp has opened the scene.
    TypeSelectManager& Picker() { return *TypeSelectManager::instance.get(); }
    // Opens the picker; each choice is recorded, with whether the picker was still open when it came.
    void Show(const PropMap& choices) {
        Picker().Show(choices, [this](const std::string& key) {
            // The state is read inside the callback, so "2 (open)" proves that the key is handed
            // back before the picker closes, which cannot be seen afterwards.
            chosen.push_back(key + (Picker().IsShown() ? " (open)" : " (closed)"));
        });
        Frames(1);
    }
    static std::string Button(int n) { return "Editor/TypeSelect/container/Type_" + std::to_string(n); }
    // Counts the objects really in the scene. The picker's own list could be empty while old
    // buttons were still there.
    size_t ButtonsUnderContainer() { return Picker().container->Owner().ChildCount(); }

    std::vector<std::string> chosen;
};

TEST_F(TypeSelector, ListsTheChoicesInOrderAndHandsTheChosenKeyBackBeforeClosing) {
    EXPECT_FALSE(Picker().IsShown()) << "hidden until asked";
    // The keys are deliberately out of sorted order: 7 before 2 shows that the picker keeps the
    // order of insertion.
    Show({{"7", "Seven"}, {"2", "Two"}, {"jelly", "Jelly"}});
    ASSERT_TRUE(Picker().IsShown());
    EXPECT_EQ(Picker().Keys(), (std::vector<std::string>{"7", "2", "jelly"}));
    EXPECT_EQ(Picker().container->AnchoredPosition(), engine::Vec2(0, 0));
    // The height is 50 per button plus 20: three buttons give 170, and two give the 120 expected
    // when the picker is shown again.
    EXPECT_EQ(Picker().container->SizeDelta(), engine::Vec2(0, 170));
    const char* labels[] = {"Seven", "Two", "Jelly"};
    for (int n = 0; n < 3; ++n) {
        EXPECT_EQ(Text(Button(n)), labels[n]);
        // The first button sits at -35 and each further one 50 lower, giving -35, -85 and -135.
        EXPECT_EQ(engine::ui::RectTransform::Of(ui.Object(Button(n)))->AnchoredPosition(),
                  engine::Vec2(0, -35.f - 50.f * static_cast<float>(n)));
    }
    EXPECT_EQ(static_cast<size_t>(Picker().Owner().SiblingIndex()),
              Picker().Owner().Parent()->ChildCount() - 1)
        << "in front";

    // Position 1 is "Two", so the key that comes back is "2", not the position or the label.
    Click(Button(1));
    EXPECT_EQ(chosen, std::vector<std::string>{"2 (open)"});
    EXPECT_FALSE(Picker().IsShown());
    EXPECT_TRUE(Picker().Types().empty());
    EXPECT_TRUE(Picker().Keys().empty());
    EXPECT_EQ(ButtonsUnderContainer(), 0u);
}

TEST_F(TypeSelector, TheCloseButtonClosesWithoutAChoice) {
    Show({{"a", "A"}});
    Click("Editor/TypeSelect/closeButton");
    EXPECT_TRUE(chosen.empty());
    EXPECT_FALSE(Picker().IsShown());
    EXPECT_EQ(ButtonsUnderContainer(), 0u);
}

// Blocking is counted, not a plain flag: the board is free again when every holder has given its
// block back. The test first uses the picker alone, then the picker above another holder.
TEST_F(TypeSelector, TheBoardIsBlockedWhileThePickerOrAnotherDialogIsOpen) {
    Show({{"a", "A"}});
    EXPECT_TRUE(Manager().isBlockInput);
    ClickCell(1, 1);
    EXPECT_TRUE(Selection().empty()) << "blocked behind the picker";
    Click("Editor/TypeSelect/closeButton");
    EXPECT_FALSE(Manager().isBlockInput);
    ClickCell(1, 1);
    EXPECT_EQ(Selection(), std::vector<std::string>{"(1,1)"});

    // A dialog that stays open behind the picker (the chip object library picking through it) keeps the
    // board blocked after the choice.
    Manager().AddInputBlock();
    // Two blocks are held now, the one added by hand and the picker's. The choice gives back the
    // picker's and leaves one.
    Show({{"a", "A"}});
    Click(Button(0));
    EXPECT_FALSE(Picker().IsShown());
    EXPECT_TRUE(Manager().isBlockInput);
    // The click on (0,0) is swallowed, so the selection is still the (1,1) made while the board
    // was free.
    ClickCell(0, 0);
    EXPECT_EQ(Selection(), std::vector<std::string>{"(1,1)"});
    Manager().RemoveInputBlock();
    EXPECT_FALSE(Manager().isBlockInput);
}

TEST_F(TypeSelector, ShowingAgainWhileOpenReplacesTheButtonsAndHoldsOneBlock) {
    Show({{"a", "A"}, {"b", "B"}, {"c", "C"}});
    // Shown a second time with no close in between. The three old buttons must go and the block
    // already held must be kept, not added again.
    Show({{"x", "X"}, {"y", "Y"}});
    ASSERT_EQ(Picker().Types().size(), 2u);
    EXPECT_EQ(Picker().Keys(), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(ButtonsUnderContainer(), 2u);
    EXPECT_EQ(Picker().container->SizeDelta(), engine::Vec2(0, 120));
    EXPECT_EQ(Text(Button(0)), "X");
    EXPECT_EQ(engine::ui::RectTransform::Of(ui.Object(Button(1)))->AnchoredPosition(), engine::Vec2(0, -85));
    Click(Button(1));
    EXPECT_EQ(chosen, std::vector<std::string>{"y (open)"});
    // Had the second Show taken another block, one would be left after this single close and the
    // board would stay dead.
    EXPECT_FALSE(Manager().isBlockInput) << "one close gives back the one block";
}

// The callback throws before the picker's normal close. The picker must still hide and release its
// block, and the exception ends up in the log instead of leaving the click.
TEST_F(TypeSelector, ACallbackThatThrowsStillClosesThePicker) {
    Picker().Show({{"a", "A"}}, [](const std::string&) { throw std::runtime_error("bad choice"); });
    Frames(1);
    Click(Button(0));
    EXPECT_FALSE(Picker().IsShown());
    EXPECT_FALSE(Manager().isBlockInput);
    EXPECT_TRUE(log.Contains("bad choice"));
}

// ---------------------------------------------------------------- the content manager

class ContentManager : public EditorScene {
protected:
    // Leaves the scene unopened, because each test writes its own level or colour file first. The
    // counting source is set before Open, so loads made while the scene is built are counted too.
    void SetUp() override {
        EditorScene::SetUp();
        // Counts what reaches the sprite bundle; "missing" is not in it.
        LevelEditor::EditorSprites::SetSource([this](const std::string& name) -> engine::Sprite* {
            // Counted before the test for "missing", so failed requests show up in the numbers as
            // well.
            ++loads[name];
            if (name == "missing") return nullptr;
            // A new sprite is made on each call. Getting the same pointer twice therefore proves
            // that the second one came from the cache.
            auto* sprite = engine::NewAsset<engine::Sprite>(nullptr, engine::Rect{0, 0, 40, 8});
            sprite->Name(name);
            return sprite;
        });
    }
    // Counts warnings whose whole text equals the message, so repeated ones can be told from a
    // single one.
    size_t Warnings(const std::string& message) {
        size_t n = 0;
        for (const std::string& m : log.Messages(engine::log::Type::Warning))
            n += m == message;
        return n;
    }
    std::map<std::string, int> loads;
};

TEST_F(ContentManager, LoadsEachSpriteOnceAndAsksAgainForAMissingOne) {
    LevelConfig level(1, 1, 3, 3);
    for (int x = 0; x < 3; ++x) {
        auto cell = std::make_shared<GroundTerrainConfig>();
        cell->c = {x, 0};
        level.gts.push_back(cell);
    }
    WriteLevel(level);
    Open();
    EXPECT_EQ(SpriteOf(View(2, 0)->GravityIcon.get()), "GravityBottom");
    EXPECT_EQ(loads["GravityBottom"], 1) << "three cells draw through one load";

    engine::Sprite* first = LevelEditorContentManager::GetSprite("tex_a");
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(LevelEditorContentManager::GetSprite("tex_a"), first);
    EXPECT_EQ(loads["tex_a"], 1);

    // A failed load is not remembered: two requests give two loads and two warnings, so a sprite
    // that turns up later can still be found.
    EXPECT_EQ(LevelEditorContentManager::GetSprite("missing"), nullptr);
    EXPECT_EQ(LevelEditorContentManager::GetSprite("missing"), nullptr);
    EXPECT_EQ(loads["missing"], 2);
    EXPECT_EQ(Warnings("missing not found"), 2u);

    EXPECT_EQ(LevelEditorContentManager::GetSprite("../tex_a"), nullptr);
    EXPECT_EQ(loads.count("../tex_a"), 0u) << "a name that is no plain name never reaches the bundle";
    EXPECT_EQ(Warnings("../tex_a not found"), 1u);
}

TEST_F(ContentManager, ReadsTheChipColoursWhenCreatedAndIsMissedWhenGone) {
    // Written before Open because the colours are read once, when the content manager is created.
    engine::files::WriteAllText(ConfigFolder() + "/chip_color_config.json",
                                R"([{"id": 3, "name": "purple"}, {"id": 4, "name": "orange"}])");
    Open();
    // The ids are 3 and 4, yet the names land at positions 0 and 1: the list follows the order of
    // the file, not the ids.
    EXPECT_EQ(store->chipColors, (std::vector<std::string>{"purple", "orange"}));

    // Destroyed at once, not at the end of the frame, so the next call already finds no manager.
    // It then returns null and logs without asking the sprite source.
    engine::DestroyImmediate(engine::scene::Find("Editor/ContentManager"));
    EXPECT_EQ(LevelEditorContentManager::GetSprite("tex_a"), nullptr);
    EXPECT_TRUE(log.Contains(LevelEditorContentManager::kNoInstance));
    EXPECT_EQ(loads.count("tex_a"), 0u);
}

}  // namespace
}  // namespace leveltest

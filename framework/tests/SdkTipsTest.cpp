// The SDK's toasts, frame by frame, and its paged scroll view, colour codes and texture scaling.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/BundleBuilder.h"
#include "engine/assets/Texture.h"
#include "engine/device/Device.h"
#include "engine/io/Files.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "framework/sdk/PubABManager.h"
#include "framework/sdk/ui/FormatConvert.h"
#include "framework/sdk/ui/ScrollViewPage.h"
#include "framework/sdk/ui/TextureScale.h"
#include "framework/sdk/ui/Tips.h"
#include "framework/sdk/ui/TipsManager.h"
#include "testkit/UiDriver.h"
#include "testkit/framework/FrameworkFixture.h"

using KVPublic::UI::Tips;
using KVPublic::UI::TipsManager;

namespace {

// A power of two, so frame times add up without rounding: 32 frames are exactly half a second and
// 192 exactly three seconds. The frame-exact checks below depend on that.
constexpr double kFrame = 1.0 / 64;

// The toast template: a background that fits the height of its text (10 units a character at size 20 without
// a font, 24 a line, 5 of padding above and below, 10 left and right), 300 wide unless the toast shrinks it
// to the text.
constexpr const char* kToastJson = R"({"layer": "UI", "components": [
    {"type": "engine.ui.RectTransform", "fields": {"sizeDelta": [300, 40]}},
    {"type": "engine.ui.Image", "fields": {"color": [0, 0, 0, 0.8]}},
    {"type": "engine.ui.VerticalLayoutGroup", "fields": {
        "padding": {"left": 10, "right": 10, "top": 5, "bottom": 5},
        "childControlWidth": true, "childControlHeight": true}},
    {"type": "engine.ui.ContentSizeFitter", "fields": {"horizontalFit": 0, "verticalFit": 2}},
    {"type": "engine.Animation"}],
  "children": [{"name": "TextTips", "components": [
    {"type": "engine.ui.RectTransform"},
    {"type": "engine.ui.Text", "fields": {"fontSize": 20}}]}]})";

// Runs the toast manager against a template package that each test writes for itself, or leaves
// out to test its absence. The manager is a singleton that outlives the tests, so whatever a test
// changes on it has to be put back.
class SdkTips : public fwtest::FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        manager = &TipsManager::GetInstance();  // registers the toast's component types
        // Toast names are numbered from this counter, and the tests look for tips_item_1. The
        // singleton would otherwise carry on from the previous test's number.
        manager->tipsCount = 1;
        player.Scenes().Register("Main", [](engine::Scene&) {
            auto* hud = engine::GameObject::Create("Hud");
            hud->AddComponent<engine::ui::RectTransform>();
            hud->AddComponent<engine::ui::Canvas>();
            engine::GameObject::Create("EventSystem")->AddComponent<engine::ui::EventSystem>();
        });
        player.Boot();
    }
    void TearDown() override {
        // The prompt callback is static and may capture a test's local variables by reference, so
        // it must not survive the test, even one that ends early on a failed assertion.
        TipsManager::ActShowPrompt = nullptr;
        KVPublic::PubABManager::Clean();
        // Loaded packages are dropped so that the next test reads the file it writes itself and
        // not a template still held in memory. The player is a member, so its scene objects still
        // exist at this point.
        engine::AssetBundle::UnloadAll(true);
        FrameworkTest::TearDown();
    }
    // Puts a package with a single template where the manager looks for it, below the persistent
    // data folder. A test can pass another template to try a malformed one. The folder is created
    // before the writer opens the file.
    void WritePackage(const std::string& toastJson = kToastJson) {
        engine::bundles::BundleWriter w("com.kovalt.baseui");
        w.Add("tips_item", engine::AssetKind::Template, engine::ToBytes(toastJson), "tips_item.prefab");
        std::string file = engine::Device().persistentDataPath + "/PubUI/com.kovalt.baseui";
        engine::files::CreateFolder(engine::files::FolderName(file));
        w.Write(file);
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i)
            player.Step(kFrame);
    }
    // Find's result is used unchecked, so the path must name an object that still exists. Check
    // with ui.Exists first when that is in question.
    static engine::Vec2 Position(const std::string& path) {
        return engine::scene::Find(path)->GetComponent<engine::ui::RectTransform>()->AnchoredPosition();
    }
    static float TextAlpha(const std::string& path) {
        return engine::scene::Find(path + "/TextTips")->GetComponent<engine::ui::Text>()->color.a;
    }

    // Declared before the player, so it is built first and destroyed last and catches what the
    // player logs from construction to destruction.
    engine::log::Capture log;
    engine::Player player;
    TipsManager* manager = nullptr;
    testkit::UiDriver ui;
};

// Follows one toast through its whole life, counted in frames: 1 to join the stack, 192 from there
// to the start of the fade-out, and 32 for the fade-out, 225 in all. The fade-in takes the first
// 32 of the 192.
TEST_F(SdkTips, AToastFadesInStaysAndFadesOutOnItsFrames) {
    WritePackage();
    manager->ShowPrompt("hello");
    const std::string path = "TipsManager/tips_item_1";
    ASSERT_TRUE(ui.Exists(path));
    EXPECT_EQ(ui.Text(path + "/TextTips"), "hello");
    auto* canvas = engine::scene::Find("TipsManager")->GetComponent<engine::ui::Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->renderMode, engine::ui::RenderMode::ScreenSpaceOverlay);
    EXPECT_EQ(canvas->sortingOrder, 10000);
    EXPECT_NE(engine::scene::Find("TipsManager")->GetComponent<engine::ui::GraphicRaycaster>(), nullptr);
    EXPECT_TRUE(engine::scene::Find("TipsManager")->GetScene()->IsKeepAlive());

    Steps(1);  // the frame after showing: the toast joins the stack and starts fading in from 0
    EXPECT_EQ(TextAlpha(path), 0);
    EXPECT_FALSE(ui.Visible(path));
    // 16 of the 32 fade frames, a quarter of a second out of half a second, so alpha is at 0.5.
    Steps(16);
    EXPECT_FLOAT_EQ(TextAlpha(path), 0.5f);
    Steps(16);
    EXPECT_FLOAT_EQ(TextAlpha(path), 1);
    EXPECT_TRUE(ui.Visible(path));
    // The newest toast rests at y -90. Older ones are stacked upwards from there.
    EXPECT_EQ(Position(path), (engine::Vec2{0, -90}));

    Steps(192 - 32);  // three seconds after joining the stack the fade-out starts
    EXPECT_FLOAT_EQ(TextAlpha(path), 1);
    Steps(16);
    EXPECT_FLOAT_EQ(TextAlpha(path), 0.5f);
    // 31 of the 32 fade-out frames have passed, so the toast must still exist. The next step
    // removes it.
    Steps(15);
    EXPECT_TRUE(ui.Exists(path)) << "1 + 192 + 31 frames";
    Steps(1);
    EXPECT_FALSE(ui.Exists(path)) << "gone at the end of the fade, 1 + 192 + 32 frames after it was shown";
    // The manager also drops a finished toast from its list, so a later layout does not meet a
    // destroyed object.
    EXPECT_TRUE(manager->tipsObjects.empty());
    EXPECT_TRUE(log.Messages(engine::log::Type::Error).empty());
}

// All three are shown before any frame runs. The stack is laid out on the next step, and it holds
// two toasts at most, so the oldest goes as the third joins.
TEST_F(SdkTips, AThirdToastPushesTheFirstOutAndTheSecondUp) {
    WritePackage();
    manager->ShowPrompt("first");
    manager->ShowPrompt("second");
    manager->ShowPrompt("third");
    Steps(1);
    EXPECT_FALSE(ui.Exists("TipsManager/tips_item_1")) << "destroyed when the third was laid out";
    ASSERT_EQ(manager->tipsObjects.size(), 2u);
    // The list runs from the oldest toast to the newest.
    EXPECT_EQ(manager->tipsObjects[0]->Name(), "tips_item_2");
    EXPECT_EQ(manager->tipsObjects[1]->Name(), "tips_item_3");
    Steps(32);
    // One line of text (the font's line at size 20, 2401/2048 em) + 5 + 5 high; the older toast sits that
    // much plus the interval of 5 higher.
    const float line = 20.0f * 2401 / 2048;
    EXPECT_EQ(Position("TipsManager/tips_item_3"), (engine::Vec2{0, -90}));
    EXPECT_EQ(Position("TipsManager/tips_item_2").x, 0);
    // A line is 20 * 2401 / 2048, about 23.45, so the older toast sits at -90 + 23.45 + 10 + 5,
    // about -51.55.
    EXPECT_NEAR(Position("TipsManager/tips_item_2").y, -90 + line + 10 + 5, 1e-3);
    const engine::Vec2 shrunk =
        engine::scene::Find("TipsManager/tips_item_3")->GetComponent<engine::ui::RectTransform>()->Size();
    // "third" is 4447/2048 em wide
    EXPECT_NEAR(shrunk.x, 10 + 20.0f * 4447 / 2048 + 10, 1e-3)
        << "a short text shrinks the toast to its width";
    EXPECT_NEAR(shrunk.y, line + 10, 1e-3);

    std::string longText;
    for (int i = 0; i < 6; ++i)
        longText +=
            "aaaaaaaaa ";  // 604 wide (10.6 an a): not below 500, so the toast keeps the template's width
    manager->ShowPrompt(longText);
    // One frame for the toast to join the stack, then half a second before the positions are read.
    Steps(1 + 32);
    EXPECT_FALSE(ui.Exists("TipsManager/tips_item_2"));
    EXPECT_EQ(Position("TipsManager/tips_item_4"), (engine::Vec2{0, -90}));
    engine::Vec2 size =
        engine::scene::Find("TipsManager/tips_item_4")->GetComponent<engine::ui::RectTransform>()->Size();
    EXPECT_EQ(size.x, 300);
    // 280 is the template's 300 less the padding of 10 on each side. Three lines of 23.45 plus 10
    // give a height of about 80.34.
    EXPECT_NEAR(size.y, 3 * line + 10, 1e-3) << "the text wraps in 280 to three lines";
    EXPECT_EQ(Position("TipsManager/tips_item_3").x, 0);
    // The older toast is lifted by the height of the toast below it, not by its own: -90 + 80.34 +
    // 5, about -4.66.
    EXPECT_NEAR(Position("TipsManager/tips_item_3").y, -90 + size.y + 5, 1e-3);
}

// Pins the limit of 500 from both sides. At 10 a character, 49 characters are 490 wide and shrink
// the toast, while 50 are exactly 500 and do not, so the comparison is strict.
TEST_F(SdkTips, OnlyATextNarrowerThanTheLimitShrinksTheToast) {
    WritePackage();
    struct Case {
        int characters;
        engine::ui::ContentSizeFitter::FitMode fit;
    };
    using Fit = engine::ui::ContentSizeFitter::FitMode;
    for (Case c :
         {Case{49, Fit::PreferredSize}, Case{50, Fit::Unconstrained}, Case{80, Fit::Unconstrained}}) {
        SCOPED_TRACE(c.characters);
        // The name is built before the call, because ShowPrompt advances the counter.
        std::string name = "tips_item_" + std::to_string(manager->tipsCount);
        manager->ShowPrompt(std::string(static_cast<size_t>(c.characters), 'x'));
        auto* fitter =
            engine::scene::Find("TipsManager/" + name)->GetComponent<engine::ui::ContentSizeFitter>();
        // No frame has run yet, so the fit mode is chosen inside ShowPrompt and not when the toast
        // joins the stack.
        EXPECT_EQ(fitter->horizontalFit, c.fit) << "the text is " << 10 * c.characters << " wide";
    }
}

// The first toast uses number 100000 and the counter wraps to 1. The second uses 1 and leaves 2.
// With no step in between, both toasts still exist.
TEST_F(SdkTips, ToastNamesCountToOneHundredThousandAndStartAgain) {
    WritePackage();
    manager->tipsCount = 100000;
    manager->ShowPrompt("last");
    manager->ShowPrompt("first again");
    EXPECT_TRUE(ui.Exists("TipsManager/tips_item_100000"));
    EXPECT_TRUE(ui.Exists("TipsManager/tips_item_1"));
    EXPECT_EQ(manager->tipsCount, 2);
}

TEST_F(SdkTips, AMissingTemplateIsOneErrorPerAttemptAndIsLookedForAgain) {
    manager->ShowPrompt("nothing yet");
    manager->ShowPrompt("still nothing");
    EXPECT_EQ(log.Messages(engine::log::Type::Error),
              (std::vector<std::string>{"not find tips prefab!", "not find tips prefab!"}));
    // The overlay object is made before the template is looked for, so it exists here, but a
    // failed attempt leaves no child under it.
    EXPECT_EQ(engine::scene::Find("TipsManager")->ChildCount(), 0u);
    // A failed attempt uses up no number, so the first toast that does appear is still
    // tips_item_1.
    EXPECT_EQ(manager->tipsCount, 1);
    WritePackage();
    // The failure was not remembered: the same manager finds the package as soon as it is on disk.
    manager->ShowPrompt("now");
    EXPECT_TRUE(ui.Exists("TipsManager/tips_item_1"));
}

TEST_F(SdkTips, ATemplateWithoutItsTextCountsAsMissing) {
    // The root has the fitter and the animation, but there is no TextTips child to write the
    // message into.
    WritePackage(R"({"components": [{"type": "engine.ui.RectTransform"}, {"type": "engine.ui.Image"},
                     {"type": "engine.ui.ContentSizeFitter"}, {"type": "engine.Animation"}]})");
    manager->ShowPrompt("hello");
    EXPECT_EQ(log.Messages(engine::log::Type::Error), (std::vector<std::string>{"not find tips prefab!"}));
    EXPECT_EQ(engine::scene::Find("TipsManager")->ChildCount(), 0u);
}

TEST_F(SdkTips, ATemplateUnloadedWithItsPackageIsLoadedAgain) {
    WritePackage();
    manager->ShowPrompt("one");
    ASSERT_TRUE(manager->tipsPrefab);
    KVPublic::PubABManager::Clean();  // as the panel manager's tear-down does
    // The manager's reference turns null when the package is unloaded, and that is what makes the
    // next call load the template again rather than copy a dead one.
    EXPECT_FALSE(manager->tipsPrefab);
    manager->ShowPrompt("two");
    EXPECT_TRUE(manager->tipsPrefab);
    // The counter is not touched by the reload, so the second toast is number 2.
    EXPECT_EQ(ui.Text("TipsManager/tips_item_2/TextTips"), "two");
    EXPECT_TRUE(log.Messages(engine::log::Type::Error).empty());
}

TEST_F(SdkTips, EmptyMessagesShowNothingAndAHostPromptReplacesTheToast) {
    WritePackage();
    manager->ShowPrompt("");
    // The empty text is turned away before the overlay object is made, so Find returns null here.
    EXPECT_EQ(engine::scene::Find("TipsManager"), nullptr) << "nothing was even prepared";

    std::vector<std::string> shown;
    // While set, the callback receives the message and the manager shows no toast of its own.
    TipsManager::ActShowPrompt = [&](std::string_view m) { shown.emplace_back(m); };
    manager->ShowPrompt("to the host");
    manager->EasyShowPrompt("easy");
    manager->ShowPrompt("");
    // The empty message arrives as well: the check for empty text belongs to the manager's own
    // toasts, and the callback is asked before it.
    EXPECT_EQ(shown, (std::vector<std::string>{"to the host", "easy", ""}));
    EXPECT_EQ(engine::scene::Find("TipsManager"), nullptr);

    TipsManager::ActShowPrompt = nullptr;
    manager->EasyShowPrompt("easy");
    EXPECT_TRUE(ui.Exists("TipsManager/tips_item_1"));
}

TEST_F(SdkTips, AToastUnderAGivenParentAndTheOverlayOrder) {
    WritePackage();
    engine::GameObject* hud = engine::scene::Find("Hud");
    manager->ShowPrompt("here", hud);
    EXPECT_TRUE(ui.Exists("Hud/tips_item_1"));
    // The order is applied at once to the canvas that already exists, not just to one made later.
    manager->DefaultLayerOrder(20);
    EXPECT_EQ(manager->tipsCanvas->sortingOrder, 20);
    EXPECT_EQ(manager->DefaultLayerOrder(), 20);

    auto* badge = engine::GameObject::Create("Badge", hud);
    badge->GetTransform().Position({5, 6, 7});
    manager->SetTipsCanvasAsParent(badge);
    EXPECT_EQ(badge->Path(), "TipsManager/Badge");
    // Moving the badge under the overlay keeps its world position, although its parent and
    // therefore its local position change.
    EXPECT_EQ(badge->GetTransform().Position(), (engine::Vec3{5, 6, 7}));
    // The order is kept by the singleton, and the first toast test expects 10000.
    manager->DefaultLayerOrder(10000);
}

TEST_F(SdkTips, ToastsSurviveASceneChange) {
    WritePackage();
    manager->ShowPrompt("stay");
    // Loading the scene again destroys Hud and the rest of Main, while the overlay is in the
    // keep-alive scene and stays.
    player.Scenes().Load("Main");
    Steps(2);
    EXPECT_TRUE(ui.Exists("TipsManager/tips_item_1"));
    // A full toast life on top of the two frames already run, so the toast must be gone whether or
    // not the scene change cost it a frame.
    Steps(1 + 192 + 32);
    EXPECT_FALSE(ui.Exists("TipsManager/tips_item_1"));
}

// ---------------------------------------------------------------- paged scroll view

class SdkPages : public fwtest::FrameworkTest {
protected:
    // Builds a 400 wide view over a content 1600 wide, room for four pages. The scrollable range
    // is 1600 - 400 = 1200, so one page of 400 is a third of the normalized position.
    void SetUp() override {
        FrameworkTest::SetUp();
        player.Scenes().Register("Main", [this](engine::Scene&) {
            auto* canvas = engine::GameObject::Create("Canvas");
            canvas->AddComponent<engine::ui::RectTransform>();
            canvas->AddComponent<engine::ui::Canvas>();
            canvas->AddComponent<engine::ui::GraphicRaycaster>();
            engine::GameObject::Create("EventSystem")->AddComponent<engine::ui::EventSystem>();
            auto* view = engine::GameObject::Create("Share", canvas);
            view->AddComponent<engine::ui::RectTransform>()->SizeDelta({400, 200});
            view->AddComponent<engine::ui::Image>();
            auto* content = engine::GameObject::Create("Content", view);
            auto* contentRect = content->AddComponent<engine::ui::RectTransform>();
            // Anchors and pivot at the left edge make the content grow to the right, so position 0
            // shows the first page.
            contentRect->AnchorMin({0, 0.5f});
            contentRect->AnchorMax({0, 0.5f});
            contentRect->Pivot({0, 0.5f});
            contentRect->SizeDelta({1600, 200});
            auto* scroll = view->AddComponent<engine::ui::ScrollRect>();
            scroll->content = contentRect;
            scroll->vertical = false;
            // Clamped keeps the content from being pulled past its ends, so a drag's end position
            // stays within 0 to 1.
            scroll->movementType = engine::ui::ScrollRect::MovementType::Clamped;
            // Set while Boot builds the scene, so the pointer may be used only after the base and
            // this SetUp have run.
            pages = view->AddComponent<KVPublic::UI::ScrollViewPage>();
            pages->content = content;
        });
        player.Boot();
    }
    // Makes a page without a parent. AddChild is what puts it under the content.
    engine::GameObject* Page(const std::string& name) {
        auto* o = engine::GameObject::Create(name);
        o->AddComponent<engine::ui::RectTransform>()->SizeDelta({400, 200});
        return o;
    }
    // Ends a drag at an exact position without moving a pointer, so the snap is computed from the
    // given number alone. It uses pages->rect, so the tests step a frame first.
    void EndDragAt(float position) {
        pages->rect->HorizontalNormalizedPosition(position);
        engine::ui::PointerEventData e;
        pages->OnBeginDrag(e);
        pages->OnEndDrag(e);
    }

    engine::Player player;
    KVPublic::UI::ScrollViewPage* pages = nullptr;
    testkit::UiDriver ui;
};

TEST_F(SdkPages, PagesAreSpreadEvenlyAndADragEndSnapsToTheNearest) {
    player.Step(kFrame);
    ASSERT_TRUE(pages->rect);
    EXPECT_EQ(pages->GetCurrent(), nullptr) << "no pages yet";
    EndDragAt(0.5f);
    EXPECT_EQ(pages->currentIndex, 0) << "with no pages a drag end only ends the drag";
    EXPECT_FALSE(pages->isDrag);

    pages->AddChild(Page("one"));
    // A single page sits at 0. The spacing is 1 / (count - 1), which would divide by zero here.
    EXPECT_EQ(pages->page, (std::vector<float>{0}));
    for (const char* name : {"two", "three", "four"})
        pages->AddChild(Page(name));
    // The positions are spread anew with every page added: with four, page i is at i / 3.
    EXPECT_EQ(pages->page, (std::vector<float>{0, 1.0f / 3, 2.0f / 3, 1}));
    EXPECT_EQ(engine::scene::Find("Canvas/Share/Content")->ChildCount(), 4u);

    // 0.4 is about 0.07 from the second page at 1/3 and about 0.27 from the third at 2/3, so index
    // 1 wins.
    EndDragAt(0.4f);
    EXPECT_EQ(pages->currentIndex, 1);
    EXPECT_FLOAT_EQ(pages->targetHorizontal, 1.0f / 3);
    EXPECT_EQ(pages->GetCurrent()->Name(), "two");
}

TEST_F(SdkPages, AnEndHalfwayBetweenTwoPagesTakesTheLowerOne) {
    for (const char* name : {"a", "b", "c"})
        pages->AddChild(Page(name));
    player.Step(kFrame);
    EXPECT_EQ(pages->page, (std::vector<float>{0, 0.5f, 1}));
    // 0.25 is equally far from 0 and 0.5, and these values are exact in binary, so this is a true
    // tie. Replacing the page only on a strictly smaller distance keeps the lower one.
    EndDragAt(0.25f);
    EXPECT_EQ(pages->currentIndex, 0);
    EndDragAt(0.75f);
    EXPECT_EQ(pages->currentIndex, 1);
    EndDragAt(0.9f);
    EXPECT_EQ(pages->currentIndex, 2);
}

// Drags through the event system instead of calling the handlers, then checks that the view glides
// to its page and does not jump.
TEST_F(SdkPages, ADraggedViewEasesToItsPageEveryFrame) {
    for (const char* name : {"a", "b", "c", "d"})
        pages->AddChild(Page(name));
    player.Step(kFrame);
    ASSERT_TRUE(ui.Drag("Canvas/Share", {-520, 0})) << ui.Why();
    float released = pages->rect->HorizontalNormalizedPosition();
    // The second page is the nearest one between 1/6 and 1/2. These bounds lie inside that range,
    // so the index checked below does not hang on the exact length of the drag.
    ASSERT_GT(released, 0.2f);
    ASSERT_LT(released, 0.5f);
    EXPECT_FALSE(pages->isDrag);
    EXPECT_EQ(pages->currentIndex, 1);
    EXPECT_FLOAT_EQ(pages->targetHorizontal, 1.0f / 3);

    player.Step(kFrame);  // factor min(1/64 * 4, 1) = 1/16 of the way
    EXPECT_NEAR(pages->rect->HorizontalNormalizedPosition(), released + (1.0f / 3 - released) / 16, 1e-5);
    // Each frame leaves 15/16 of the distance, so after 300 more frames next to nothing remains
    // and the tolerance of 1e-4 is met.
    for (int i = 0; i < 300; ++i)
        player.Step(kFrame);
    EXPECT_NEAR(pages->rect->HorizontalNormalizedPosition(), 1.0f / 3, 1e-4);
    EXPECT_EQ(pages->GetCurrent()->Name(), "b");
}

// ---------------------------------------------------------------- colour codes and scaling

TEST(SdkFormatConvert, ColourCodesBecomeRichTextTags) {
    using KVPublic::UI::FormatConvert;
    struct Case {
        std::string in, out;
    };
    // Letter case matters: #R opens red while #r is a line break, and #B opens blue while #b is no
    // code. Unknown codes stay as written, opened colours are not closed automatically, and a # at
    // the end has no letter to read.
    std::vector<Case> cases = {
        {"#RHello#n#rWorld", "<color=Red>Hello</color>\nWorld"},
        {"#x1", "#x1"},
        {"#b stays", "#b stays"},
        {"plain", "plain"},
        {"#A#B#D#G#H#K#O#P#W#Y",
         "<color=#C8C8C8><color=Blue><color=#008000><color=Green><color=#008080>"
         "<color=Black><color=Orange><color=#FF00FF><color=White><color=Yellow>"},
        {"#Rred#n and #x", "<color=Red>red</color> and #x"},
        {"end#", "end#"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatConvert::ConvertText(c.in), c.out) << c.in;
}

class SdkTextureScale : public ::testing::Test {
protected:
    engine::Player player;
};

TEST_F(SdkTextureScale, PointScalingRepeatsPixels) {
    engine::Texture2D tex(2, 2);
    tex.SetPixels32({{10, 0, 0}, {20, 0, 0}, {30, 0, 0}, {40, 0, 0}});
    KVPublic::UI::TextureScale::Point(&tex, 4, 4);
    ASSERT_EQ(tex.Width(), 4);
    ASSERT_EQ(tex.Height(), 4);
    std::vector<uint8_t> reds;
    for (const auto& p : tex.GetPixels32())
        reds.push_back(p.r);
    // Each source pixel becomes a block of 2 by 2, so the row 10 10 20 20 comes twice, followed by
    // 30 30 40 40 twice.
    EXPECT_EQ(reds, (std::vector<uint8_t>{10, 10, 20, 20, 10, 10, 20, 20, 30, 30, 40, 40, 30, 30, 40, 40}));
}

TEST_F(SdkTextureScale, BilinearScalingBlendsNeighboursOverManyRows) {
    // A horizontal ramp scaled to many rows spreads the rows over every worker thread.
    engine::Texture2D tex(2, 1);
    tex.SetPixels32({{0, 0, 0, 255}, {255, 0, 0, 255}});
    // 97 is prime, so several workers cannot share the rows evenly, and a row skipped at the
    // border between two shares would show up below.
    KVPublic::UI::TextureScale::Bilinear(&tex, 4, 97);
    ASSERT_EQ(tex.Width(), 4);
    ASSERT_EQ(tex.Height(), 97);
    for (int y = 0; y < 97; ++y)
        for (int x = 0; x < 4; ++x) {
            // Column x samples the source at x * (2 - 1) / 4, so the reds are 0, 0.25, 0.5 and
            // 0.75 of full and the last column does not reach the right pixel. The single source
            // row makes all rows equal.
            engine::Color expected(0.25f * static_cast<float>(x), 0, 0, 1);
            EXPECT_EQ(tex.GetPixel(x, y), engine::Color32(expected)) << x << "," << y;
        }
}

TEST_F(SdkTextureScale, OnePixelPicturesScaleAndEmptySizesAreRefused) {
    engine::Texture2D dot(1, 1);
    dot.SetPixel(0, 0, {9, 8, 7, 255});
    // One pixel has no neighbour to the right or in the next row, so the blend has to use the
    // pixel itself for both.
    KVPublic::UI::TextureScale::Bilinear(&dot, 3, 2);
    for (const auto& p : dot.GetPixels32())
        EXPECT_EQ(p, (engine::Color32{9, 8, 7, 255}));
    EXPECT_THROW(KVPublic::UI::TextureScale::Bilinear(&dot, 0, 4), engine::ArgumentError);
    EXPECT_THROW(KVPublic::UI::TextureScale::Point(&dot, 4, -1), engine::ArgumentError);
    EXPECT_THROW(KVPublic::UI::TextureScale::Point(nullptr, 4, 4), engine::ArgumentError);
    // 3 is the width from the accepted call above: the sizes are checked before the picture is
    // touched.
    EXPECT_EQ(dot.Width(), 3) << "a refused call leaves the picture as it was";
}

}  // namespace

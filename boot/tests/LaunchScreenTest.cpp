// The launch screen: the launch texts, the loading bar and its game tips, the dialog, the layout and camera
// fits, and the quit-only dialog's buttons.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "boot/BootStatus.h"
#include "boot/launch/LoadingTip.h"
#include "boot/tests/LaunchFixture.h"
#include "engine/assets/Template.h"
#include "engine/device/Clock.h"
#include "engine/gfx/Camera.h"
#include "engine/io/Files.h"
#include "engine/io/Settings.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "testkit/AllocationCounter.h"

namespace {

using launchtest::kDt;
using launchtest::LaunchTest;
using VAvivozozo::Loading;
using VAvivozozo::LoadingTip;

// `rel` is relative to the sample bundles in the source tree, so no bundle has to be built or
// installed.
std::string SampleFile(const std::string& rel) {
    return engine::files::ReadAllText(std::string(GH_SOURCE_DIR) + "/app/sample/bundles/" + rel);
}

// ---------------------------------------------------------------- launch texts

TEST_F(LaunchTest, TheSampleLaunchTextsParseIntoEveryField) {
    std::optional<LoadingTip> t = LoadingTip::Parse(SampleFile("ui_launch_tips/Tips.json"));
    // Stops the test here if parsing failed, because the lines below read through the optional.
    ASSERT_TRUE(t);
    EXPECT_EQ(t->DecompressTip, "launch_decompress");
    EXPECT_EQ(t->UpdateException3, "launch_update_exc3");
    EXPECT_EQ(t->ViaCarrierDataWarning, "launch_carrier");
    EXPECT_EQ(t->Retry, "common_retry");
    EXPECT_EQ(t->GameTipsOpen, 0);
    EXPECT_EQ(t->GameTips, (std::vector<std::string>{"tip_1", "tip_2"}));
    EXPECT_EQ(t->GameTipsPlusOpen, 10);
    EXPECT_EQ(t->GameTipsPlus, (std::vector<std::string>{"tip_plus_1"}));
    // Every key the sample names has a text in both built-in languages.
    for (const std::string& key :
         {t->DecompressTip, t->DecompressFailTip, t->CheckUpdateTip, t->UpdateTip, t->UpdateException1,
          t->UpdateException2, t->UpdateException3, t->UpdateFailTip, t->UpdateNewAppTip, t->UpdatingNewApp,
          t->NetworkBrokenTip, t->ViaCarrierDataWarning, t->Confirm, t->Cancel, t->Retry, t->GameTips[0],
          t->GameTips[1], t->GameTipsPlus[0]})
        for (const char* code : {"zh-CN", "zh-TW"}) {
            // The tables are read straight from the source tree and not through the language
            // manager, so both languages are checked whichever one is in use.
            engine::Json table = engine::json::Parse(engine::files::ReadAllText(
                std::string(GH_SOURCE_DIR) + "/app/Resources/MultiLanguage/" + code + ".json"));
            EXPECT_TRUE(table.contains(key)) << code << " lacks " << key;
        }
}

TEST_F(LaunchTest, LaunchTextsThatDoNotParseGiveNoneWithOneErrorLine) {
    // Empty text gives no launch texts and no message. The other cases, an unfinished object, an
    // array in place of an object, and members of the wrong type, are logged as well.
    struct Case {
        const char* text;
        bool logged;
    } cases[] = {
        {"", false},
        {"{\"Retry\":", true},
        {"[1, 2]", true},
        {"{\"GameTipsOpen\": \"one\"}", true},
        {"{\"GameTips\": {}}", true},
    };
    for (const Case& c : cases) {
        // Without this, the message of an earlier case would count for the later ones.
        log.Clear();
        EXPECT_FALSE(LoadingTip::Parse(c.text)) << c.text;
        bool logged = false;
        for (const std::string& m : log.Messages())
            if (m.find("Parse loading tips fail. ") != std::string::npos) logged = true;
        EXPECT_EQ(logged, c.logged) << c.text;
    }
}

TEST_F(LaunchTest, AbsentAndUnknownMembersKeepTheDefaults) {
    // `Extra` is no known member and holds nested values; it has to be skipped without harming
    // `Retry`.
    std::optional<LoadingTip> t = LoadingTip::Parse(R"({"Retry": "r", "Extra": [1, {"a": 2}]})");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Retry, "r");
    EXPECT_EQ(t->Confirm, "");
    EXPECT_TRUE(t->GameTips.empty());
    EXPECT_EQ(t->GameTipsOpen, 0);
}

TEST_F(LaunchTest, TheFallbackNamesEveryTextByItsMemberName) {
    LoadingTip f = LoadingTip::Fallback();
    engine::Json j = engine::json::ToJson(f);
    // Goes through the members as they are serialised, so a text member added later is checked
    // without a change here. Numbers and lists are not strings and are passed over; the lists are
    // checked below.
    for (const auto& [name, value] : j.items())
        if (value.is_string()) {
            EXPECT_EQ(value.get<std::string>(), name);
        }
    EXPECT_TRUE(f.GameTips.empty());
    EXPECT_TRUE(f.GameTipsPlus.empty());
}

// ---------------------------------------------------------------- the loading bar

class LoadingTest : public LaunchTest {
protected:
    void SetUp() override {
        LaunchTest::SetUp();
        // Only stores the builder; the scene is made when a test calls Boot. Until then `loading`
        // is null, and a test can still change settings that the first frame will read.
        build = [this] {
            engine::GameObject* root = engine::GameObject::Create("Root");
            engine::GameObject::Create("Camera", root)->AddComponent<engine::Camera>()->orthographic = true;
            auto tmpl = engine::Template::FromJsonText(SampleFile("ui_launch_prefab/Launch.prefab"));
            engine::GameObject* launch = tmpl->Instantiate(root);
            loading = launch->Find("Loading")->AddComponent<Loading>();
        };
    }
    // The bar's horizontal scale is the progress times 100, so 0.3 reads as 30.
    float BarX() const { return loading->ProgressBar()->LocalScale().x; }
    // The effect travels 783 units, centred on 0: progress 0 puts it at -391.5, 0.5 at 0, and 0.3
    // at -156.6.
    float EffectX() const { return loading->ProgressEffect()->LocalPosition().x; }
    // Frames until the bar stops moving, the calling frame's step included.
    int FramesToSettle() {
        // Counts the values the bar takes until one frame leaves it unchanged. For 0.3 to 0.5 the
        // call itself has already reached 0.35, and the frames bring 0.40, 0.45 and 0.50, which
        // makes four.
        int moves = 0;
        // No progress can be -1, so the first pass counts the step that Refresh took before any
        // frame ran.
        float last = -1;
        // The bound makes a bar that does not settle fail the comparison instead of running on
        // without end.
        for (int i = 0; i < 100; ++i) {
            if (loading->curProgress != last) ++moves;
            last = loading->curProgress;
            Frames(1);
            if (loading->curProgress == last) break;
        }
        return moves;
    }
    Loading* loading = nullptr;
};

TEST_F(LoadingTest, TheBarRisesByAFixedStepAFrameAndJumpsDown) {
    Boot();
    loading->curProgress = 0;
    // A rise is smoothed from the frame of the call: the count of frames is the number of steps the rise
    // needs, computed here in decimal arithmetic rather than by the component's float sums.
    struct Rise {
        // The order of the cases matters: each `from` is at or below the `to` before it, so going
        // there is a fall or no change and needs no smoothing.
        float from, to;
    } rises[] = {{0.0f, 1.0f}, {0.3f, 0.5f}, {0.5f, 0.55f}, {0.2f, 0.21f}};
    for (const Rise& r : rises) {
        loading->Refresh(r.from);  // down (or equal): at once
        Frames(1);
        ASSERT_FLOAT_EQ(loading->curProgress, r.from);
        loading->Refresh(r.to);
        // The small deduction absorbs float error. 0.55f - 0.5f is slightly more than 0.05, and
        // the quotient of about 1.0000002 would otherwise round up to two steps instead of one.
        int expected = static_cast<int>(std::ceil((static_cast<double>(r.to) - r.from) / 0.05 - 1e-6));
        EXPECT_EQ(FramesToSettle(), expected) << r.from << " -> " << r.to;
        EXPECT_FLOAT_EQ(loading->curProgress, r.to);
    }
    // 0.3 -> 0.5 passes 0.35, 0.40, 0.45 on the way.
    loading->Refresh(0.3f);
    // Nothing may move after a fall, so ten frames later the bar still has to be at 0.3.
    Frames(10);
    ASSERT_FLOAT_EQ(loading->curProgress, 0.3f);
    loading->Refresh(0.5f);
    // The first value is taken before any frame runs, which shows that Refresh itself makes the
    // first step.
    std::vector<float> seen{loading->curProgress};
    for (int i = 0; i < 4; ++i) {
        Frames(1);
        seen.push_back(loading->curProgress);
    }
    EXPECT_NEAR(seen[0], 0.35f, 1e-6);
    EXPECT_NEAR(seen[1], 0.40f, 1e-6);
    EXPECT_NEAR(seen[2], 0.45f, 1e-6);
    // The last step lands on the target and does not pass it, and the frame after it changes
    // nothing.
    EXPECT_FLOAT_EQ(seen[3], 0.5f);
    EXPECT_FLOAT_EQ(seen[4], 0.5f);
    // Drawn: scale (50, 100, 1), effect at 0.
    EXPECT_FLOAT_EQ(BarX(), 50);
    EXPECT_FLOAT_EQ(loading->ProgressBar()->LocalScale().y, 100);
    EXPECT_NEAR(EffectX(), 0, 1e-4);
    // Down from 0.5 to 0.3: in the same call.
    loading->Refresh(0.3f);
    // No frame runs between the call and these checks, so the fall must set the number, the bar
    // and the effect at once.
    EXPECT_FLOAT_EQ(loading->curProgress, 0.3f);
    EXPECT_FLOAT_EQ(BarX(), 30);
    EXPECT_NEAR(EffectX(), 0.3 * 783 - 391.5, 1e-3);
}

// A smoothing frame moves a number and two transforms: it allocates nothing beyond what an empty frame does.
TEST_F(LoadingTest, ASmoothingFrameAllocatesNothing) {
    Boot();
    // A first rise and fall, so that the widgets are found and the frame loop's lists have their size.
    loading->Refresh(1.0f);
    // A full rise takes 20 steps of 0.05, so 25 frames are enough to finish it and let the routine
    // end.
    Frames(25);
    loading->Refresh(0.0f);
    Frames(1);
    auto count = [this](int frames) {
        // The counter belongs to the calling thread, so allocations made on other threads do not
        // enter the result.
        uint64_t before = testkit::AllocationCounter::ThisThread();
        Frames(frames);
        return testkit::AllocationCounter::ThisThread() - before;
    };
    // The baseline has to be measured while no rise is running. All the frames of this test
    // together last little more than a second, so the tip refresh that comes every seven seconds
    // does not fall into either measurement.
    const uint64_t empty = count(20);
    // Starting the routine allocates its frame (which shows that the counter counts) and takes the first
    // step.
    const uint64_t before = testkit::AllocationCounter::ThisThread();
    loading->Refresh(1.0f);
    EXPECT_GT(testkit::AllocationCounter::ThisThread(), before);
    ASSERT_FLOAT_EQ(loading->curProgress, 0.05f);
    // The call has taken the first step, so 19 remain. Twenty frames cover them and one frame
    // beyond, and the baseline was taken over the same number.
    const uint64_t smoothing = count(20);
    EXPECT_FLOAT_EQ(loading->curProgress, 1.0f);
    // Compared with the empty frames and not with zero, because the frame loop may have
    // allocations of its own.
    EXPECT_EQ(smoothing, empty);
}

TEST_F(LoadingTest, ProgressOutsideTheRangeIsClamped) {
    Boot();
    loading->Refresh(1.7f);
    // Longer than the 20 steps a full rise can need, so a bar that was not clamped would have gone
    // past 1 by now.
    Frames(30);
    EXPECT_FLOAT_EQ(loading->curProgress, 1);
    EXPECT_FLOAT_EQ(BarX(), 100);
    loading->Refresh(-2);
    EXPECT_FLOAT_EQ(loading->curProgress, 0);
    EXPECT_NEAR(EffectX(), -391.5, 1e-3);
}

TEST_F(LoadingTest, AStoppedOrDestroyedBarMovesNoMore) {
    Boot();
    loading->Refresh(1);
    // Three frames leave the rise unfinished, so there is still movement for the stop to cut off.
    Frames(3);
    loading->StopSmoothCo();
    float held = loading->curProgress;
    Frames(5);
    EXPECT_FLOAT_EQ(loading->curProgress, held);
    // Starts another rise, so that a routine is running when the component is destroyed. `loading`
    // must not be used after that.
    loading->Refresh(1);
    engine::Destroy(loading);
    Frames(3);  // the routine and the repeated tip refresh end with the component
    // Reaching this point is the check: frames that run after the destruction must not touch the
    // component.
    SUCCEED();
}

TEST_F(LoadingTest, TheVersionLineAndTheProgressLine) {
    Boot();
    loading->RefreshVersion("1.2.0", 6);
    EXPECT_EQ(loading->Version()->GetText(), "版本:1.2.0 补丁:6");
    loading->RefreshTip("abc");
    EXPECT_EQ(loading->ProgressTip()->GetText(), "abc");
}

TEST_F(LoadingTest, GameTipsFollowTheLevel) {
    // The display shows the language text that belongs to a key, so these are what `tip_1`,
    // `tip_2` and `tip_plus_1` stand for, not the keys themselves.
    const std::string t1 = "连续消除可以获得更高的分数", t2 = "合理使用道具可以更快过关",
                      plus = "挑战困难关卡可以获得更多奖励";
    struct Case {
        const char* name;
        int level;  // -1: no "CurLevel"
        // The levels from which each list is used. Level 5 lies between `open` 0 and `plusOpen`
        // 10, so only the normal tips can appear; level 12 is above both, so tips of either list
        // can. Level 0 with `open` 1 shows nothing.
        int open, plusOpen;
        std::vector<std::string> tips, plusTips;
        std::set<std::string> shown;  // empty: hidden
    } cases[] = {
        {"no level, open 1", -1, 1, 10, {"tip_1"}, {}, {}},
        {"level 0, open 1", 0, 1, 10, {"tip_1"}, {"tip_plus_1"}, {}},
        {"below the plus level", 5, 0, 10, {"tip_1", "tip_2"}, {"tip_plus_1"}, {t1, t2}},
        {"plus only", 12, 0, 10, {}, {"tip_plus_1"}, {plus}},
        {"both lists", 12, 0, 10, {"tip_1"}, {"tip_plus_1"}, {t1, plus}},
        {"empty lists", 12, 0, 10, {}, {}, {}},
        {"plus list below its level", 5, 0, 10, {}, {"tip_plus_1"}, {}},
    };
    Boot();
    for (const Case& c : cases) {
        // Settings outlast a case, so each pass has to set the level or remove it. A missing key
        // is a case of its own, apart from a stored 0.
        if (c.level < 0)
            engine::settings::DeleteKey("CurLevel");
        else
            engine::settings::SetInt("CurLevel", c.level);
        LoadingTip t;
        t.GameTipsOpen = c.open;
        t.GameTipsPlusOpen = c.plusOpen;
        t.GameTips = c.tips;
        t.GameTipsPlus = c.plusTips;
        loading->tips = t;
        std::set<std::string> seen;
        // One refresh shows one tip, so many are needed to see all that can come up. The set drops
        // repeats, and comparing it whole also catches a tip that should not have appeared.
        for (int i = 0; i < 40; ++i) {
            loading->RefreshGameTip();
            if (c.shown.empty()) {
                // Hiding has two parts, an empty text and an inactive background, and both are
                // checked after every refresh.
                EXPECT_EQ(loading->GameTip()->GetText(), "") << c.name;
                EXPECT_FALSE(loading->TipsBg()->ActiveSelf()) << c.name;
            } else {
                EXPECT_TRUE(loading->TipsBg()->ActiveSelf()) << c.name;
                seen.insert(loading->GameTip()->GetText());
            }
        }
        if (!c.shown.empty()) {
            EXPECT_EQ(seen, c.shown) << c.name;
        }
    }
    // Without launch texts nothing changes.
    loading->tips.reset();
    // A marker that no refresh would write. Were it gone afterwards, the refresh without launch
    // texts would have changed the display.
    loading->GameTip()->SetText("kept");
    loading->RefreshGameTip();
    EXPECT_EQ(loading->GameTip()->GetText(), "kept");
}

TEST_F(LoadingTest, TipsStartOnTheFirstFrameAndChangeEverySevenSeconds) {
    engine::settings::SetInt("CurLevel", 3);
    Boot();
    LoadingTip t;
    t.GameTips = {"tip_1"};
    // Set after Boot but before the first frame, in time for the first refresh.
    loading->tips = t;
    Frames(2);
    EXPECT_TRUE(loading->TipsBg()->ActiveSelf());
    // Above the level from now on: the next refresh hides the tip, not before 7 s have passed.
    loading->tips->GameTipsOpen = 100;
    // The two frames above took about 0.03 s, so this ends near 6.83 s, just before the next
    // refresh. The 0.4 s that follow pass the mark at 7 s.
    player->Run(6.8, kDt);
    EXPECT_TRUE(loading->TipsBg()->ActiveSelf());
    player->Run(0.4, kDt);
    EXPECT_FALSE(loading->TipsBg()->ActiveSelf());
}

TEST_F(LoadingTest, TheTipOrderFollowsTheMillisecondOfTheStart) {
    // Two starts at the same millisecond show the same tips in the same order.
    auto run = [this](int ms) {
        // The clock is fixed before the player starts, so both runs begin at the same instant down
        // to the millisecond.
        engine::clock::SetForTest(engine::clock::TimePoint(std::chrono::seconds(1700000000)) +
                                  std::chrono::milliseconds(ms));
        engine::settings::SetInt("CurLevel", 12);
        LoadingTip t;
        t.GameTips = {"tip_1", "tip_2"};
        t.GameTipsPlus = {"tip_plus_1"};
        std::vector<std::string> shown;
        // The old player goes before the new one is made. Its `loading` goes with it, and the
        // builder sets the pointer again on Boot.
        player.reset();
        player = std::make_unique<engine::Player>();
        player->Scenes().Register("Login", [this](engine::Scene&) { build(); });
        Boot();
        loading->tips = t;
        for (int i = 0; i < 10; ++i) {
            // Seven seconds are exactly 448 frames of 1/64 s, a step that binary floating point
            // holds without error, so each pass covers one tip interval.
            player->Run(7.0, kDt);
            shown.push_back(loading->GameTip()->GetText());
        }
        return shown;
    };
    std::vector<std::string> a = run(123), b = run(123);
    // Restores the clock before the comparison, so that later tests do not run with a fixed time.
    engine::clock::UseSystemClock();
    EXPECT_EQ(a, b);
}

// ---------------------------------------------------------------- the dialog

TEST_F(LaunchTest, WithoutATipCanvasTheDialogDoesNotOpen) {
    // The scene has a "Root" but no "Canvas" below it. Opening then returns null and logs an
    // error, so an opener has to check the result.
    build = [] { engine::GameObject::Create("Root"); };
    Boot();
    EXPECT_EQ(LaunchTip::Open(), nullptr);
    EXPECT_TRUE(log.Contains("Unable to find tip canvas"));
}

TEST_F(LaunchTest, TheDialogIsClonedOnceAndShownAgainAfterClose) {
    engine::GameObject* canvas = nullptr;
    build = [&] { canvas = MakeCanvas(); };
    Boot();
    LaunchTip* tip = LaunchTip::Open();  // no bundle manifest: the built-in template
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->Owner().Path(), "Root/Canvas/Tip");
    Frames(1);  // the buttons are wired on the dialog's first frame
    tip->SetText("hello");
    int left = 0, center = 0, closed = 0;
    tip->SetBtnLeft("L", [&] { ++left; });
    tip->SetBtnCenter("C", [&] { ++center; });
    tip->SetClose([&] { ++closed; });
    EXPECT_EQ(tip->TextWidget()->GetText(), "hello");
    EXPECT_TRUE(tip->LeftButton()->Owner().ActiveSelf());
    EXPECT_TRUE(tip->CenterButton()->Owner().ActiveSelf());
    // Setting a button is what makes it visible. The right one was not set and stays hidden.
    EXPECT_FALSE(tip->RightButton()->Owner().ActiveSelf());
    EXPECT_EQ(tip->CenterButton()->Owner().Find("Text")->GetComponent<engine::ui::Text>()->GetText(), "C");
    tip->LeftButton()->Press();
    tip->CenterButton()->Press();
    tip->CloseButton()->Press();
    EXPECT_EQ(left, 1);
    EXPECT_EQ(center, 1);
    EXPECT_EQ(closed, 1);

    // Open again while shown: the same dialog with what was set.
    EXPECT_EQ(LaunchTip::Open(), tip);
    EXPECT_EQ(tip->TextWidget()->GetText(), "hello");
    // The callback set before the second Open still runs, so opening a dialog that is already
    // shown does not clear its buttons.
    tip->LeftButton()->Press();
    EXPECT_EQ(left, 2);

    // Close hides it and forgets the buttons; Open shows the same object again.
    tip->Close();
    EXPECT_FALSE(tip->Owner().ActiveSelf());
    EXPECT_EQ(LaunchTip::Open(), tip);
    // One child after three calls to Open: the dialog was hidden and shown again, not cloned a
    // second time.
    EXPECT_EQ(canvas->ChildCount(), 1u);
    EXPECT_FALSE(tip->LeftButton()->Owner().ActiveSelf());
    EXPECT_FALSE(tip->CenterButton()->Owner().ActiveSelf());
    EXPECT_TRUE(tip->CloseButton()->Owner().ActiveSelf());
    // The close button remains visible after Close, but its callback is forgotten, so the count
    // stays at 1 from the earlier press.
    tip->CloseButton()->Press();
    EXPECT_EQ(closed, 1);
}

TEST_F(LaunchTest, AnInactiveDialogLeftInTheSceneIsReused) {
    engine::GameObject* canvas = nullptr;
    build = [&] {
        canvas = MakeCanvas();
        // Created inactive, and with neither a LaunchTip nor any widgets. Open still has to find
        // it by its place and name, make it active and return a dialog for it.
        engine::GameObject::Create("Tip", canvas, false);
    };
    Boot();
    LaunchTip* tip = LaunchTip::Open();
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->Owner().ActiveSelf());
    EXPECT_EQ(canvas->ChildCount(), 1u);
    // A dialog object without widgets: every operation is harmless.
    tip->SetText("x");
    tip->SetBtnRight("R", [] {});
    // Called directly because there is no button to press here.
    tip->OnBtnRightClick();
    tip->Close();
}

TEST_F(LaunchTest, TheQuitOnlyDialogQuitsFromBothButtons) {
    for (const char* button : {"Buttons/ButtonConfirm", "Buttons/ButtonClose"}) {
        // A request to quit stays with the player, so each button gets a new one; otherwise the
        // first press would make the second check pass by itself.
        player.reset();
        player = std::make_unique<engine::Player>();
        player->Scenes().Register("Login", [](engine::Scene&) {});
        Boot();
        auto* tmpl = engine::resources::Load<engine::Template>("Tip/Prefab/Tip");
        ASSERT_NE(tmpl, nullptr);
        engine::GameObject* dialog = tmpl->Instantiate();
        // Nothing adds the component in this test, so it has to come with the template.
        ASSERT_NE(dialog->GetComponent<InitTip>(), nullptr);
        Frames(1);
        dialog->Find(button)->GetComponent<engine::ui::Button>()->Press();
        EXPECT_TRUE(player->QuitRequested()) << button;
    }
}

// ---------------------------------------------------------------- layout and camera fits

// A shown dialog is one info line with what its opener gave it in that frame, and the last one is kept for
// the program's summary; the same content is not said twice, a dialog opened again is.
TEST_F(LaunchTest, EveryDialogShownIsSaidOnceWithItsTextAndButtons) {
    build = [&] { MakeCanvas(); };
    Boot();
    // The last dialog is kept for the whole program and not by the player, so it is cleared before
    // this test and again at its end.
    BootStatus::Reset();
    // Looks through the log anew on each call and keeps the order, so back() is the latest dialog.
    auto shown = [&] {
        std::vector<std::string> lines;
        for (const auto& m : log.Messages(engine::log::Type::Plain))
            if (m.rfind("dialog shown: ", 0) == 0) lines.push_back(m);
        return lines;
    };
    // The log is not cleared again after this, so the lines add up: a count of 1 further down
    // means that nothing was said twice.
    log.Clear();
    LaunchTip* tip = LaunchTip::Open();
    ASSERT_NE(tip, nullptr);
    tip->SetText("网络异常\n(1)");
    tip->SetBtnCenter("重试", [] {});
    EXPECT_TRUE(shown().empty());  // said at the frame's drawing point, once the opener is done
    Frames(1);
    // The line break in the text is written as a backslash and an "n", which keeps the message on
    // one line. The brackets list the close button as X and then the labels. The stored dialog
    // below keeps the real line break.
    EXPECT_EQ(shown(), (std::vector<std::string>{"dialog shown: Tip: \"网络异常\\n(1)\" [X | 重试]"}));
    ASSERT_TRUE(BootStatus::LastDialog());
    EXPECT_EQ(*BootStatus::LastDialog(), (BootStatus::Dialog{"Tip", "网络异常\n(1)", {"X", "重试"}}));
    EXPECT_EQ(LaunchTip::Open(), tip);  // open again, nothing changed
    Frames(2);
    EXPECT_EQ(shown().size(), 1u);
    tip->Close();
    // Close came in between, so this counts as a new showing. Close also dropped the centre
    // button, which leaves only X in the line.
    LaunchTip::Open()->SetText("again");
    Frames(1);
    EXPECT_EQ(shown().back(), "dialog shown: Tip: \"again\" [X]");

    // The quit-only prompt says itself when it is made.
    auto* tmpl = engine::resources::Load<engine::Template>("Tip/Prefab/Tip");
    ASSERT_NE(tmpl, nullptr);
    tmpl->Instantiate();
    // No frame has run since the prompt was made, unlike for the dialog above, whose line waits
    // for the drawing point.
    EXPECT_EQ(shown().back(), "dialog shown: InitTip: \"游戏资源初始化失败，请重新启动游戏。\" [X | 确定]");
    EXPECT_EQ(BootStatus::LastDialog()->title, "InitTip");
    BootStatus::Reset();
}

TEST_F(LaunchTest, TheAdaptersFitTheLayoutToTheScreen) {
    struct Case {
        int width, height;
    } cases[] = {{1366, 768}, {1920, 1080}, {2048, 1536}, {2340, 1080}, {1024, 768}, {2960, 1440}};
    for (const Case& c : cases) {
        // The screen size has to be in place before Boot, because the adapter in the scene fits
        // the camera to it.
        engine::Device().screenWidth = c.width;
        engine::Device().screenHeight = c.height;
        engine::Camera* camera = nullptr;
        player.reset();
        player = std::make_unique<engine::Player>();
        player->Scenes().Register("Login", [&](engine::Scene&) {
            engine::GameObject* root = engine::GameObject::Create("Root");
            engine::GameObject* cam = engine::GameObject::Create("Camera", root);
            camera = cam->AddComponent<engine::Camera>();
            camera->orthographic = true;
            camera->orthographicSize = 3;
            // Added once the camera has its design size of 3, the size that the fit starts from.
            cam->AddComponent<ScreenAdapter>();
        });
        Boot();
        auto tmpl = engine::Template::FromJsonText(SampleFile("ui_launch_prefab/Launch.prefab"));
        // Made after Boot, so the camera is already fitted when the layout adapts itself.
        engine::GameObject* launch = tmpl->Instantiate(engine::scene::Find("Root"));
        auto* login = launch->Find("Login")->GetComponent<engine::ui::RectTransform>();
        auto* loading = launch->Find("Loading")->GetComponent<engine::ui::RectTransform>();

        // The expected values, computed in double from the definitions.
        const double base = 1366.0 / 768.0, aspect = static_cast<double>(c.width) / c.height;
        // On a screen wider than 1366 x 768 the camera shrinks to keep the width in view: 2340 x
        // 1080 has the aspect 2.16667 and gives 3 * 1.77865 / 2.16667 = 2.46274. A narrower one
        // keeps 3. That includes 1920 x 1080, whose 1.77778 is just below the base.
        const double size = aspect > base ? 3 * base / aspect : 3;
        EXPECT_NEAR(camera->orthographicSize, size, 1e-5) << c.width << "x" << c.height;
        auto expect = [&](engine::ui::RectTransform* rect, double x0, double y0, double x1, double y1) {
            double nx0 = x0, ny0 = y0, nx1 = x1, ny1 = y1;
            if (size < 3) {
                // The share by which the camera shrank is taken from the rectangle's height, half
                // at each end. For 2340 x 1080 it is 0.17909, so a height of 0.7 loses 0.0627 at
                // the top and at the bottom.
                double r = std::fabs(size - 3) / 3, d = r * (y1 - y0) / 2;
                ny0 += d;
                ny1 -= d;
            } else if (!(c.width == 1366 && c.height == 768)) {
                // On a narrower screen the width gives way instead. For 2048 x 1536 the view is 4
                // wide in place of 5.33594, a share of 0.25037, so a full width loses 0.12518 on
                // each side.
                double r = std::fabs(3 * aspect - base * 3) / (base * 3), d = r * (x1 - x0) / 2;
                nx0 += d;
                nx1 -= d;
            }
            EXPECT_NEAR(rect->AnchorMin().x, nx0, 1e-5) << c.width << "x" << c.height;
            EXPECT_NEAR(rect->AnchorMin().y, ny0, 1e-5) << c.width << "x" << c.height;
            EXPECT_NEAR(rect->AnchorMax().x, nx1, 1e-5) << c.width << "x" << c.height;
            EXPECT_NEAR(rect->AnchorMax().y, ny1, 1e-5) << c.width << "x" << c.height;
        };
        // Login takes the upper 70 percent and the loading area the lower 30. Each is trimmed
        // about its own middle, so a wide screen opens a gap between them.
        expect(login, 0, 0.3, 1, 1);
        expect(loading, 0, 0, 1, 0.3);
    }
}

TEST_F(LaunchTest, TheFixturesOfTheFits) {
    // The figures quoted for four screens, for a rectangle spanning the whole parent.
    struct Case {
        int width, height;
        // `min` and `max` are the anchors after the fit. The rectangle spans 0 to 1, so `min` is
        // half of the share removed: 0.250366 / 2 for 2048 x 1536.
        float size, min, max;
        // True where the height is trimmed, so that the y anchors are compared instead of the x
        // anchors.
        bool vertical;
    } cases[] = {
        {1366, 768, 3, 0, 1, false},
        {1920, 1080, 3, 0.000488f / 2, 1 - 0.000488f / 2, false},
        {2048, 1536, 3, 0.250366f / 2, 1 - 0.250366f / 2, false},
        {2340, 1080, 2.46274f, 0.089543f, 0.910457f, true},
    };
    for (const Case& c : cases) {
        engine::Device().screenWidth = c.width;
        engine::Device().screenHeight = c.height;
        engine::Camera* camera = nullptr;
        player.reset();
        player = std::make_unique<engine::Player>();
        player->Scenes().Register("Login", [&](engine::Scene&) {
            engine::GameObject* cam =
                engine::GameObject::Create("Camera", engine::GameObject::Create("Root"));
            camera = cam->AddComponent<engine::Camera>();
            camera->orthographic = true;
            camera->orthographicSize = 3;
            cam->AddComponent<ScreenAdapter>();
        });
        Boot();
        // Built by hand as a template's content: the returned pointer owns the object until it is
        // handed to the template below.
        auto root = engine::GameObject::CreateDormant("Launch");
        auto* whole =
            engine::GameObject::Create("Whole", root.get())->AddComponent<engine::ui::RectTransform>();
        whole->AnchorMin({0, 0});
        whole->AnchorMax({1, 1});
        // The adapter refers to the "Whole" of the template. The anchors are read from the clone
        // further down, so they come out right only if the clone's adapter refers to the clone's
        // own rectangle.
        root->AddComponent<LaunchAdapter>()->loading = whole;
        // Takes over the ownership, so `root` must not be used from here on.
        engine::Template tmpl(std::move(root));
        engine::GameObject* clone = tmpl.Instantiate();
        auto* rect = clone->Find("Whole")->GetComponent<engine::ui::RectTransform>();
        EXPECT_NEAR(camera->orthographicSize, c.size, 1e-5) << c.width;
        const float a = c.vertical ? rect->AnchorMin().y : rect->AnchorMin().x;
        const float b = c.vertical ? rect->AnchorMax().y : rect->AnchorMax().x;
        // The anchor figures are given to six decimals, which allows a closer tolerance than the
        // one for the camera size.
        EXPECT_NEAR(a, c.min, 2e-6) << c.width;
        EXPECT_NEAR(b, c.max, 2e-6) << c.width;
    }
}

}  // namespace

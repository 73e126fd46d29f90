// The immediate-mode recorder and its scripted user.
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Errors.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/ui/ImGui.h"

using namespace engine;
namespace gui = engine::imgui;

namespace {

// A small console: a draggable window with a toolbar, a header row, a scrolling line list and a slider.
class Console : public gui::GuiBehaviour {
public:
    // The controls keep no state of their own here: each value goes into its control and the
    // result is stored back, so these fields carry the console from one pass to the next.
    Rect window{10, 10, 800, 600};
    int tab = 0;
    bool lock = true;
    float width = 800;
    Vec2 scroll;
    int cleared = 0;
    float scale = 1;

    void OnGui() override {
        gui::Matrix(Mat4::Scale({scale, scale, 1}));
        // The returned rectangle carries a move by the user. Without storing it the window would
        // jump back in the next pass.
        window = gui::Window(
            0, window, [this](int) { Content(); }, "<b>DEBUGGER</b>");
    }

private:
    void Content() {
        // The drag handle is the top strip, 30 high and as wide as the window may ever get.
        gui::DragWindow({0, 0, std::numeric_limits<float>::max(), 30});
        tab = gui::Toolbar(tab, {"<b>Console</b>", "<b>Information</b>", "<b>Close</b>"},
                           {gui::Height(30), gui::MaxWidth(1366)});
        gui::BeginHorizontal();
        if (gui::Button("Clear All", {gui::Width(100)})) ++cleared;
        lock = gui::Toggle(lock, "Lock Scroll", {gui::Width(90)});
        gui::FlexibleSpace();
        gui::EndHorizontal();
        gui::BeginVertical("box");
        scroll = gui::BeginScrollView(scroll);
        gui::Label("<color=#ffffffff>[09:05:03.042] Ready</color>", {gui::ExpandWidth(true)});
        gui::EndScrollView();
        gui::EndVertical();
        width = gui::HorizontalSlider(width, 100, 1346);
        // True in each pass while the button is held, so the width grows by 1 per frame. Button
        // above answers true once per click.
        if (gui::RepeatButton("+", {gui::Width(30)})) width += 1;
    }
};

// Runs one Console under a booted player and answers its controls from the script. A Step makes
// one drawing pass, and the tests then read either the console's fields or the recorded pass.
class UiImGui : public ::testing::Test {
protected:
    void SetUp() override {
        player.Boot();
        gui::SetScript(&script);
        console = GameObject::Create("Debugger")->AddComponent<Console>();
    }
    // The script is a member of the fixture, so the recorder must let go of it before it is
    // destroyed.
    void TearDown() override { gui::SetScript(nullptr); }
    void Step() { player.Step(1.0 / 64); }

    Player player;
    gui::Script script;
    Console* console = nullptr;
};

TEST_F(UiImGui, RecordsEveryControlInOrder) {
    Step();
    const auto& pass = gui::LastPass();
    std::vector<std::string> kinds;
    for (const auto& c : pass)
        kinds.emplace_back(gui::ControlKindName(c.kind));
    EXPECT_EQ(kinds, (std::vector<std::string>{"Window", "DragWindow", "Toolbar", "BeginHorizontal", "Button",
                                               "Toggle", "FlexibleSpace", "EndHorizontal", "BeginVertical",
                                               "BeginScrollView", "Label", "EndScrollView", "EndVertical",
                                               "HorizontalSlider", "RepeatButton"}));
    EXPECT_EQ(pass[0].text, "<b>DEBUGGER</b>");
    // The window itself belongs to no window, hence -1. The controls drawn by its content function
    // carry its id, 0.
    EXPECT_EQ(pass[0].window, -1);
    EXPECT_EQ(pass[2].window, 0);
    EXPECT_EQ(pass[2].texts.size(), 3u);
    EXPECT_EQ(*pass[2].height, 30);
    EXPECT_EQ(*pass[2].maxWidth, 1366);
    EXPECT_EQ(*pass[4].width, 100);
    // Depth counts the open groups: the button sits in the horizontal group, and the label further
    // down in the vertical group and the scroll view, which makes 2.
    EXPECT_EQ(pass[4].depth, 1);
    EXPECT_EQ(pass[8].style, "box");
    EXPECT_EQ(pass[10].depth, 2);
    EXPECT_EQ(pass[10].expandWidth, true);
    // An option that was not passed stays empty, which keeps it apart from one passed as false.
    EXPECT_EQ(pass[4].expandWidth, std::nullopt);
    EXPECT_EQ(pass[5].value, "True");
    // A slider has no text to be found by, so its key is the kind and a running number. The script
    // addresses it by the same key.
    EXPECT_EQ(pass[13].key, "HorizontalSlider#0");
    EXPECT_EQ(gui::LastTexts()[1], "<b>Console</b>");
    EXPECT_FALSE(gui::InPass());
    // Controls are valid only while a pass is running; outside of one they throw.
    EXPECT_THROW(gui::Label("outside"), InvalidOperation);
}

TEST_F(UiImGui, TheScriptAnswersControlsByTheirText) {
    // The answers are queued here and taken when the matching controls are drawn in the next Step.
    script.Click("Clear All");
    script.Choose("<b>Information</b>");
    script.SetToggle("Lock Scroll", false);
    script.Slide("HorizontalSlider#0", 5000);
    script.Scroll("ScrollView#0", {0, 120});
    script.MoveWindow(0, {300, 200, 800, 600});
    Step();
    EXPECT_EQ(console->cleared, 1);
    EXPECT_EQ(console->tab, 1);
    EXPECT_FALSE(console->lock);
    EXPECT_FLOAT_EQ(console->width, 1346);  // clamped to the slider's range
    EXPECT_EQ(console->scroll, (Vec2{0, 120}));
    EXPECT_EQ(console->window, (Rect{300, 200, 800, 600}));
    // Nothing is left over, so each answer has found its control.
    EXPECT_FALSE(script.Pending());
    Step();  // answers are used once
    EXPECT_EQ(console->cleared, 1);
    EXPECT_EQ(console->tab, 1);

    // The lock is off after the first pass, so the flip turns it on.
    script.Click("Lock Scroll");  // a click on a toggle flips it
    // Unlike a click, a hold lasts until its release: two steps take the width from 500 to 502,
    // and the step after the release leaves it there.
    script.Hold("+");
    console->width = 500;
    Step();
    Step();
    EXPECT_TRUE(console->lock);
    EXPECT_FLOAT_EQ(console->width, 502);
    script.Release("+");
    Step();
    EXPECT_FLOAT_EQ(console->width, 502);
    console->scale = 2;
    Step();
    // The matrix set at the start of OnGui is recorded with the controls drawn under it, here the
    // "Clear All" button.
    EXPECT_FLOAT_EQ(gui::LastPass()[4].scale, 2);
}

// Leaves a group open and throws on request.
class Broken : public gui::GuiBehaviour {
public:
    bool fail = false;
    void OnGui() override {
        // Nothing is open at this point, so this is reported in the log and drawing goes on.
        gui::EndVertical();
        // Deliberately left open; the end of the component's turn reports it with the number of
        // open groups.
        gui::BeginHorizontal();
        if (fail) throw std::runtime_error("drawing failed");
        gui::Label("broken");
    }
};

TEST_F(UiImGui, FaultsInOneComponentAreReportedAndTheOthersStillDraw) {
    auto* broken = GameObject::Create("Broken")->AddComponent<Broken>();
    log::Capture capture;
    Step();
    EXPECT_TRUE(capture.Contains("EndVertical without a matching BeginVertical"));
    EXPECT_TRUE(capture.Contains("Broken left 1 group(s) open"));
    broken->fail = true;
    Step();
    EXPECT_TRUE(capture.Contains("Broken.OnGui: drawing failed"));
    // The console's window still opens the pass, although the other component threw in the same
    // frame.
    EXPECT_EQ(gui::LastPass().front().kind, gui::ControlKind::Window);

    // Inactive components do not draw.
    console->Owner().SetActive(false);
    broken->Enabled(false);
    Step();
    EXPECT_TRUE(gui::LastPass().empty());

    gui::Skin skin;
    skin.name = "debugger";
    skin.styles["box"] = {"box", 12, true, false};
    gui::SetSkin(&skin);
    EXPECT_EQ(gui::CurrentSkin().Get("box").fontSize, 12);
    // A style that the skin does not define still comes back under the name asked for.
    EXPECT_EQ(gui::CurrentSkin().Get("toggle").name, "toggle");
    // The skin is a local variable, so it is taken out again before it goes out of scope, and the
    // default skin returns.
    gui::SetSkin(nullptr);
    EXPECT_EQ(gui::CurrentSkin().name, "default");
}

}  // namespace

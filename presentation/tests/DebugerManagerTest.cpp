// The debug console manager: inert as shipped, its page tree once switched on, the icon and the window with
// their tabs, the settings page's geometry, the frame counter, and scene data.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/assets/AnimationClip.h"
#include "engine/assets/AudioClip.h"
#include "engine/assets/Font.h"
#include "engine/assets/Material.h"
#include "engine/assets/Template.h"
#include "engine/assets/Texture.h"
#include "engine/io/Files.h"
#include "engine/io/Settings.h"
#include "presentation/debugger/ConsoleWindow.h"
#include "presentation/debugger/FpsCounter.h"
#include "presentation/debugger/SettingsWindow.h"
#include "presentation/tests/DebuggerFixture.h"

namespace {

namespace gui = engine::imgui;
using engine::Rect;
using VAvivozozo::DebugerManager;
using VAvivozozo::FpsCounter;
using VAvivozozo::IDebuggerWindowGroup;
using VAvivozozo::SettingsWindow;

// Runs the debug console manager as a component in a scene and checks its page tree, its drawn
// controls and the geometry it keeps in the settings. Tests switch it on, queue toolbar choices,
// clicks, slides and window moves on `script`, and let Step carry them out. Open walks nested tabs
// one frame per row, because a group's own row is drawn only once the group is selected. The order
// matters: stored keys and the screen size are set before the manager is switched on, and a change
// made during a pass may need another Step before it is drawn or stored.
class DebugerManagerTest : public debuggertest::DebuggerTest {
protected:
    // The toolbars of the last pass, each as its entries.
    static std::vector<std::vector<std::string>> Toolbars() {
        std::vector<std::vector<std::string>> out;
        // Toolbars come in drawing order with the root row first, so the size of the result tells
        // how many levels of tabs are open.
        for (const gui::Control& c : gui::LastPass())
            if (c.kind == gui::ControlKind::Toolbar) out.push_back(c.texts);
        return out;
    }
    // Opens a page by the tab indexes of each row, one frame a row.
    void Open(std::vector<int> tabs) {
        for (size_t row = 0; row < tabs.size(); ++row) {
            // "Toolbar#0" is the root row and "Toolbar#1" the row of the group open in it, so {1,
            // 4, 3} presses Information, Input and Acceleration in three frames.
            script.Choose("Toolbar#" + std::to_string(row), tabs[row]);
            Step();
        }
    }
};

TEST_F(DebugerManagerTest, AsShippedTheConsoleDeactivatesItselfAndDrawsNothing) {
    auto* manager = engine::GameObject::Create("Debugger")->AddComponent<DebugerManager>();
    EXPECT_FALSE(manager->Owner().ActiveSelf());
    EXPECT_FALSE(manager->ActiveWindow());
    EXPECT_FALSE(manager->ShowFullWindow());
    // The pages are registered only once the object is active; adding the component alone leaves
    // the tree empty.
    EXPECT_EQ(manager->Root().DebuggerWindowCount(), 0);
    Step();
    EXPECT_TRUE(gui::LastPass().empty());
    EXPECT_EQ(DebugerManager::Instance(), nullptr);  // found only while active

    // Active but without ActiveWindow: registered and running, still nothing drawn.
    manager->Owner().SetActive(true);
    Step();
    EXPECT_EQ(DebugerManager::Instance(), manager);
    // Only the entries directly under the root count: the Console page and the groups Information,
    // Profiler and Other.
    EXPECT_EQ(manager->Root().DebuggerWindowCount(), 4);
    EXPECT_TRUE(gui::LastPass().empty());
    manager->ActiveWindow(true);
    // ActiveWindow carries the component's enabled state with it in both directions, and that
    // decides whether the next pass draws.
    EXPECT_TRUE(manager->Enabled());
    Step();
    EXPECT_FALSE(gui::LastPass().empty());
    manager->ActiveWindow(false);
    EXPECT_FALSE(manager->Enabled());
    Step();
    EXPECT_TRUE(gui::LastPass().empty());
}

// The 27 are the leaves of the tree: Console, four pages directly under Information, six under its
// Input, five under its Other, the Profiler's Summary, nine under Memory, and Settings.
TEST_F(DebugerManagerTest, SwitchedOnItRegistersTheTwentySevenPagesInTheirTabs) {
    engine::log::Capture capture;
    DebugerManager* manager = SwitchOn();
    // A refused registration logs an error, so none here means that no path was taken twice and no
    // page was null.
    EXPECT_EQ(capture.Count(engine::log::Type::Error), 0u);
    auto names = [&](std::string_view path) {
        // An empty path stands for the root. A path whose window is not a group also ends at the
        // root's names, so a wrong path shows up as a mismatch in the comparison.
        auto group =
            path.empty()
                ? nullptr
                : std::dynamic_pointer_cast<IDebuggerWindowGroup>(manager->Root().GetDebuggerWindow(path));
        return group ? group->GetDebuggerWindowNames() : manager->Root().GetDebuggerWindowNames();
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(names(""), (V{"Console", "Information", "Profiler", "Other"}));
    EXPECT_EQ(names("Information"), (V{"System", "Environment", "Screen", "Graphics", "Input", "Other"}));
    EXPECT_EQ(names("Information/Input"),
              (V{"Summary", "Touch", "Location", "Acceleration", "Gyroscope", "Compass"}));
    EXPECT_EQ(names("Information/Other"), (V{"Scene", "Path", "Time", "Quality", "Web Player"}));
    EXPECT_EQ(names("Profiler"), (V{"Summary", "Memory"}));
    // The Memory tabs are named after the sampled types, so the expected names are built from the
    // types as well and follow a renamed class.
    auto simple = [](const std::type_info& t) { return engine::SimpleTypeName(t); };
    EXPECT_EQ(names("Profiler/Memory"),
              (V{"All", simple(typeid(engine::Texture)), simple(typeid(engine::Mesh)),
                 simple(typeid(engine::Material)), simple(typeid(engine::AnimationClip)),
                 simple(typeid(engine::AudioClip)), simple(typeid(engine::Font)),
                 simple(typeid(engine::GameObject)), simple(typeid(engine::Component))}));
    EXPECT_EQ(names("Other"), (V{"Settings"}));
    // Compares addresses: the registered page must be the manager's own console object and not a
    // second one. The cast makes both sides pointers to the same base.
    EXPECT_EQ(&*manager->Root().GetDebuggerWindow("Console"),
              static_cast<VAvivozozo::IDebuggerWindow*>(&manager->Console()));

    // Nothing stored: the default geometry.
    EXPECT_EQ(manager->IconRect(), DebugerManager::DefaultIconRect);
    EXPECT_EQ(manager->WindowRect(), DebugerManager::DefaultWindowRect);
    EXPECT_EQ(manager->WindowScale(), 1.0f);

    // The window: a draggable strip, the root row with its close tab, the console page below.
    Step();
    const auto& pass = gui::LastPass();
    ASSERT_FALSE(pass.empty());
    EXPECT_EQ(pass[0].kind, gui::ControlKind::Window);
    EXPECT_EQ(pass[0].text, "<b>DEBUGGER</b>");
    EXPECT_EQ(pass[0].rect, DebugerManager::DefaultWindowRect);
    EXPECT_EQ(pass[1].kind, gui::ControlKind::DragWindow);
    // The strip is 30 high and as wide as a float allows, so it covers the title area at any
    // window width.
    EXPECT_EQ(pass[1].rect, (Rect{0, 0, std::numeric_limits<float>::max(), 30}));
    // "Close" is not a registered page, as the names of the root above show; it is added to the
    // root row when that row is drawn.
    EXPECT_EQ(Toolbars(), (std::vector<V>{{"<b>Console</b>", "<b>Information</b>", "<b>Profiler</b>",
                                           "<b>Other</b>", "<b>Close</b>"}}));
    EXPECT_EQ(*pass[2].height, 30);
    EXPECT_EQ(*pass[2].maxWidth, static_cast<float>(engine::Device().screenWidth));
    EXPECT_TRUE(Drawn("Clear All"));
}

TEST_F(DebugerManagerTest, TabsOpenGroupsAndPagesAndCloseGoesBackToTheIcon) {
    DebugerManager* manager = SwitchOn();
    Open({1});  // Information
    EXPECT_EQ(Toolbars().size(), 2u);
    // Opening a group shows one of its pages at once, here System, the first, without a choice in
    // the second row.
    EXPECT_TRUE(Drawn("<b>System Information</b>"));
    Open({1, 4, 3});  // Information / Input / Acceleration
    EXPECT_EQ(Toolbars().size(), 3u);
    EXPECT_TRUE(Drawn("<b>Input Acceleration Information</b>"));
    Open({2, 1, 1});  // Profiler / Memory / Texture
    EXPECT_TRUE(Drawn("Take Sample for Texture"));
    // Settings is the only page in Other, so choosing the group is enough to reach it.
    Open({3});
    EXPECT_TRUE(Drawn("<b>Window Settings</b>"));

    script.Choose("<b>Close</b>");
    Step();
    EXPECT_FALSE(manager->ShowFullWindow());
    // The choice is handled while the full window is being drawn, so the icon takes its place only
    // in the next pass.
    Step();
    EXPECT_EQ(gui::LastPass()[0].rect, DebugerManager::DefaultIconRect);
    EXPECT_EQ(gui::LastPass()[1].kind, gui::ControlKind::DragWindow);
    EXPECT_EQ(gui::LastPass()[2].kind, gui::ControlKind::Space);
    EXPECT_EQ(gui::LastPass()[2].space, 5);
}

TEST_F(DebugerManagerTest, TheIconShowsTheFrameRateInTheColourOfTheWorstLine) {
    DebugerManager* manager = SwitchOn(false);
    // Lines logged so far could already colour the icon, so the list is emptied to start from
    // white.
    manager->Console().Clear();
    Step();
    const std::string plain = "<color=#ffffffff><b>FPS: 64.00</b></color>";
    ASSERT_TRUE(Drawn(plain));
    EXPECT_EQ(*Find(plain)->width, 100);
    EXPECT_EQ(*Find(plain)->height, 60);
    struct Case {
        engine::log::Type type;
        std::string hex;
    };
    // Lines are not cleared between the cases, so each colour reflects the worst line so far. The
    // order must therefore rise in severity up to the exception, after which a warning changes
    // nothing.
    const Case cases[] = {{engine::log::Type::Warning, "ffeb04ff"},
                          {engine::log::Type::Error, "ff0000ff"},
                          {engine::log::Type::Exception, "b23333ff"},
                          {engine::log::Type::Warning, "b23333ff"}};  // a fatal line wins over later ones
    for (const Case& c : cases) {
        // The line comes from another thread, and the join makes sure it is stored before the
        // frame that has to show it.
        std::thread([&] { engine::log::Write(c.type, "line"); }).join();
        Step();
        EXPECT_TRUE(Drawn("<color=#" + c.hex + "><b>FPS: 64.00</b></color>")) << c.hex;
    }
    script.Click("<color=#b23333ff><b>FPS: 64.00</b></color>");
    Step();
    EXPECT_TRUE(manager->ShowFullWindow());
    // The worker's lines show in the console page, once each.
    Step();
    size_t lines = 0;
    // Adds 1 for each match. The header filters are toggles as well but do not end in this text,
    // so only the four logged lines count.
    for (const gui::Control& c : gui::LastPass())
        lines += c.kind == gui::ControlKind::Toggle && c.text.find("line</color>") != std::string::npos;
    EXPECT_EQ(lines, 4u);
}

// Records the skin and the scale it is drawn with.
class Probe : public VAvivozozo::IDebuggerWindow {
public:
    // The start values, an empty name and a scale of 0, match no expectation below, so a probe
    // that is never drawn fails the test.
    std::string skin;
    float scale = 0;
    void Initialize(std::span<const std::any>) override {}
    void Shutdown() override {}
    void OnEnter() override {}
    void OnLeave() override {}
    void OnUpdate(float, float) override {}
    void OnDraw() override {
        skin = gui::CurrentSkin().name;
        // The first diagonal element of the matrix is its horizontal scale, 1 when nothing is
        // scaled.
        scale = gui::Matrix().m[0][0];
    }
};

TEST_F(DebugerManagerTest, DrawingUsesTheConsolesSkinAndScaleAndRestoresThem) {
    DebugerManager* manager = SwitchOn();
    auto inside = std::make_shared<Probe>(), after = std::make_shared<Probe>();
    manager->RegisterDebuggerWindow("Probe", inside, {});
    // This page is not part of the console. It sees whatever skin and matrix the console leaves
    // behind, and so shows whether both were put back.
    Show(after);  // drawn after the console
    manager->Skin().name = "debugger";
    manager->WindowScale(2);
    // The probe was registered after the four built-in root entries, so its tab has index 4, ahead
    // of Close.
    Open({4});
    for (const gui::Control& c : gui::LastPass())
        if (c.window == 0) {
            EXPECT_EQ(c.scale, 2);
        }
    EXPECT_EQ(inside->skin, "debugger");
    EXPECT_EQ(inside->scale, 2);
    EXPECT_EQ(after->skin, "default");
    EXPECT_EQ(after->scale, 1);
}

TEST_F(DebugerManagerTest, GeometryIsStoredOnlyWhileTheSettingsPageIsSelected) {
    // Only one value of each rectangle is stored, so the others come from the defaults: the window
    // becomes {50, 10, 800, 600} and the icon {10, 70, 100, 60}.
    engine::settings::SetFloat(SettingsWindow::WindowXKey, 50);
    engine::settings::SetFloat(SettingsWindow::IconYKey, 70);
    DebugerManager* manager = SwitchOn();
    EXPECT_EQ(manager->WindowRect(), (Rect{50, 10, 800, 600}));
    EXPECT_EQ(manager->IconRect(), (Rect{10, 70, 100, 60}));

    script.MoveWindow(0, {200, 120, 800, 600});  // dragged while the console page shows
    Step();
    Step();
    EXPECT_EQ(manager->WindowRect(), (Rect{200, 120, 800, 600}));
    // The manager's rectangle has already moved to 200, yet the store still holds 50, because the
    // settings page, which does the writing, is not selected.
    EXPECT_EQ(engine::settings::GetFloat(SettingsWindow::WindowXKey), 50);
    EXPECT_FALSE(engine::settings::HasKey(SettingsWindow::WindowYKey));

    Open({3});  // Other / Settings: its next per-frame step writes what changed
    Step();
    EXPECT_EQ(engine::settings::GetFloat(SettingsWindow::WindowXKey), 200);
    EXPECT_EQ(engine::settings::GetFloat(SettingsWindow::WindowYKey), 120);
    EXPECT_FALSE(engine::settings::HasKey(SettingsWindow::WindowWidthKey));  // unchanged: not written
    EXPECT_FALSE(engine::settings::HasKey(SettingsWindow::IconXKey));

    script.Click("2.0x");
    // The value is clamped, not refused: 5000 becomes 1346, which is a screen width of 1366 less
    // 20.
    script.Slide("HorizontalSlider#0", 5000);  // the width, within 100 .. screen width - 20
    Step();
    Step();
    EXPECT_EQ(manager->WindowScale(), 2.0f);
    EXPECT_EQ(manager->WindowRect(), (Rect{200, 120, 1346, 600}));
    EXPECT_EQ(engine::settings::GetFloat(SettingsWindow::WindowWidthKey), 1346);
    EXPECT_EQ(engine::settings::GetFloat(SettingsWindow::WindowScaleKey), 2);

    script.Slide("HorizontalSlider#1", 10);  // the height, at least 100
    script.Slide("HorizontalSlider#2", 9);   // the scale, at most 4
    Step();
    EXPECT_EQ(manager->WindowRect().height, 100);
    EXPECT_EQ(manager->WindowScale(), 4.0f);
    // The text "-" matches the button of every row. Two passes take the width from 1346 to 1344
    // and the scale from 4 to 3.98, as its step is 0.01; the height is already at its minimum of
    // 100 and stays there.
    script.Hold("-");  // each row's "-": one less a pass while held
    Step();
    Step();
    script.Release("-");
    EXPECT_EQ(manager->WindowRect().width, 1344);
    EXPECT_EQ(manager->WindowRect().height, 100);
    EXPECT_FLOAT_EQ(manager->WindowScale(), 3.98f);

    script.Click("Reset Window Settings");
    Step();
    // The first step resets the manager's geometry, and the page's update in the second stores
    // what changed: x goes from 200 to 10, the icon's y from 70 to 10, and the scale to 1.
    Step();
    EXPECT_EQ(manager->WindowRect(), DebugerManager::DefaultWindowRect);
    EXPECT_EQ(manager->IconRect(), DebugerManager::DefaultIconRect);
    EXPECT_EQ(manager->WindowScale(), 1.0f);
    EXPECT_EQ(engine::settings::GetFloat(SettingsWindow::WindowXKey), 10);
    EXPECT_EQ(engine::settings::GetFloat(SettingsWindow::IconYKey), 10);
    EXPECT_EQ(engine::settings::GetFloat(SettingsWindow::WindowScaleKey), 1);
}

TEST_F(DebugerManagerTest, ANarrowScreenLeavesTheSliderOnlyItsLowerBound) {
    // The upper bound is 110 - 20 = 90, less than the lower bound of 100. The lower one must win,
    // so a slide to 500 ends at 100.
    engine::Device().screenWidth = 110;
    DebugerManager* manager = SwitchOn();
    Open({3});
    script.Slide("HorizontalSlider#0", 500);
    Step();
    EXPECT_EQ(manager->WindowRect().width, 100);
}

TEST_F(DebugerManagerTest, RefusedRegistrationsAreLoggedErrors) {
    DebugerManager* manager = SwitchOn();
    engine::log::Capture capture;
    // Each call is wrong in one respect only: an empty path, a null window, and a path already in
    // use. The message thus tells which check refused it.
    manager->RegisterDebuggerWindow("", std::make_shared<SettingsWindow>(), {});
    manager->RegisterDebuggerWindow("Other/More", nullptr, {});
    manager->RegisterDebuggerWindow("Console", std::make_shared<SettingsWindow>(), {});
    EXPECT_EQ(capture.Messages(engine::log::Type::Error),
              (std::vector<std::string>{"Path is invalid.", "Debugger window is invalid.",
                                        "Debugger window has been registered."}));
}

TEST_F(DebugerManagerTest, TheFrameCounterAveragesOverItsInterval) {
    // 1/64 is a power of two and exact as a float, which is why the rates of 64 can be compared
    // without a tolerance.
    const float frame = 1.0f / 64;
    FpsCounter counter(0.5f);
    counter.Update(0, frame);  // the first update after a reset: a rate from one frame
    EXPECT_EQ(counter.CurrentFps(), 64);
    // Fifteen updates of 2/64 s add up to 30/64 s, about 0.47 s and just short of the interval of
    // 0.5 s.
    for (int i = 0; i < 15; ++i)
        counter.Update(1, 2 * frame);     // only the unscaled time counts
    EXPECT_EQ(counter.CurrentFps(), 64);  // the interval is not over: still the last rate
    counter.Update(0, 4 * frame);         // over: 16 frames in 34/64 s
    // The first update closed its own interval, so it is not counted here: 15 + 1 frames in 30/64
    // + 4/64 s give about 30.1 frames per second.
    EXPECT_FLOAT_EQ(counter.CurrentFps(), 16 / (34 * frame));

    FpsCounter idle(1);
    // Without elapsed time there is nothing to divide by, so the rate stays 0.
    idle.Update(0, 0);
    EXPECT_EQ(idle.CurrentFps(), 0);  // no elapsed time

    engine::log::Capture capture;
    FpsCounter invalid(0);
    EXPECT_EQ(invalid.UpdateInterval(), 0);
    EXPECT_EQ(invalid.CurrentFps(), 0);
    // A refused interval leaves both the old interval of 0.5 and the last rate in place.
    counter.UpdateInterval(-1);
    EXPECT_EQ(counter.UpdateInterval(), 0.5f);
    EXPECT_NE(counter.CurrentFps(), 0);  // refused: no reset
    EXPECT_EQ(capture.Messages(engine::log::Type::Error),
              (std::vector<std::string>{"Update interval is invalid.", "Update interval is invalid."}));
    counter.UpdateInterval(2);
    // An accepted interval starts the measurement anew, so the rate is 0 until the next update.
    EXPECT_EQ(counter.CurrentFps(), 0);
}

TEST_F(DebugerManagerTest, SceneDataSetsTheSkinTheStartingWindowAndTheConsolePage) {
    auto original = engine::Template::FromJsonText(R"({
        "name": "Debugger",
        "components": [{"type": "VAvivozozo.DebugerManager", "fields": {
            "m_ActiveWindowType": 2, "m_ShowFullWindow": true,
            "m_Skin": {"name": "debugger", "styles": [{"name": "box", "fontSize": 12, "richText": true,
                                                      "wordWrap": false}]},
            "m_ConsoleWindow": {"m_MaxLine": 2, "m_DateTimeFormat": "", "m_LockScroll": false,
                                "m_InfoColor": {"r": 0, "g": 255, "b": 0, "a": 255}}}}]
    })");
    engine::GameObject* clone = original->Instantiate(nullptr);
    auto* manager = clone->GetComponent<DebugerManager>();
    ASSERT_TRUE(manager);
    // Scene data does not spare the manager its self-deactivation, not even with the window type
    // Open; the object has to be activated and ActiveWindow set, as done below.
    EXPECT_FALSE(clone->ActiveSelf());
    // The data lists only the manager, so the Gui component has to come with it.
    EXPECT_TRUE(clone->GetComponent<DebugerManager::Gui>());
    EXPECT_TRUE(manager->ShowFullWindow());
    EXPECT_EQ(manager->ActiveWindowType(), VAvivozozo::DebuggerActiveWindowType::Open);
    EXPECT_EQ(manager->Skin().Get("box").fontSize, 12);
    EXPECT_EQ(manager->Console().MaxLine(), 2);

    clone->SetActive(true);
    manager->ActiveWindow(true);
    Step();
    EXPECT_TRUE(manager->Console().LockScroll());  // read again from the store at Initialize: nothing stored
    engine::log::Info("one");
    engine::log::Info("two");
    engine::log::Info("three");
    Step();
    // Unlike the scroll lock, the limit of 2 from the scene data survives Initialize, so "one" is
    // dropped and "two" and "three" remain.
    ASSERT_EQ(manager->Console().Logs().size(), 2u);
    // Green comes from m_InfoColor, and the empty format leaves out the time stamp.
    EXPECT_TRUE(Drawn("<color=#00ff00ff>three</color>"));
}

TEST_F(DebugerManagerTest, TheDocumentedTemplateLoads) {
    std::string doc = engine::files::ReadAllText(std::string(GH_SOURCE_DIR) + "/docs/formats.md");
    // The leading line break ties the match to the start of a line. Renaming this heading in the
    // document breaks the test.
    size_t heading = doc.find("\n## The debug console in templates");
    ASSERT_NE(heading, std::string::npos);
    size_t start = doc.find("```json\n", heading);
    ASSERT_NE(start, std::string::npos);
    // Skips the opening fence: three backticks, "json" and the line break are 8 characters.
    start += 8;
    auto original = engine::Template::FromJsonText(doc.substr(start, doc.find("```", start) - start));
    auto* manager = original->Instantiate(nullptr)->GetComponent<DebugerManager>();
    ASSERT_TRUE(manager);
    // These values are those of the documented example, so a change to the example has to be
    // matched here.
    EXPECT_TRUE(manager->ShowFullWindow());
    EXPECT_EQ(manager->Console().MaxLine(), 100);
    EXPECT_EQ(manager->Console().DateTimeFormat(), "");
}

}  // namespace

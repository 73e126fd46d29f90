// The information pages: their frames, row titles and value texts read from the platform in every pass, and
// the controls of the location, gyroscope, compass and quality pages.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/Scene.h"
#include "engine/input/Input.h"
#include "engine/text/Regex.h"
#include "lua/Lua.h"
#include "presentation/debugger/EnvironmentInformationWindow.h"
#include "presentation/debugger/GraphicsInformationWindow.h"
#include "presentation/debugger/InformationText.h"
#include "presentation/debugger/InputAccelerationInformationWindow.h"
#include "presentation/debugger/InputCompassInformationWindow.h"
#include "presentation/debugger/InputGyroscopeInformationWindow.h"
#include "presentation/debugger/InputLocationInformationWindow.h"
#include "presentation/debugger/InputSummaryInformationWindow.h"
#include "presentation/debugger/InputTouchInformationWindow.h"
#include "presentation/debugger/PathInformationWindow.h"
#include "presentation/debugger/ProfilerInformationWindow.h"
#include "presentation/debugger/QualityInformationWindow.h"
#include "presentation/debugger/SceneInformationWindow.h"
#include "presentation/debugger/ScreenInformationWindow.h"
#include "presentation/debugger/SystemInformationWindow.h"
#include "presentation/debugger/TimeInformationWindow.h"
#include "presentation/debugger/WebPlayerInformationWindow.h"
#include "presentation/tests/DebuggerFixture.h"

namespace {

namespace gui = engine::imgui;
namespace input = engine::input;
using namespace VAvivozozo;

// Draws the debugger's information pages through the recorded immediate-mode GUI and compares the
// controls of the last pass with the expected texts. A test changes the device, input, time or
// quality state, shows a page, steps a frame and reads the rows by their titles; scripted clicks
// and choices go the other way, from the page into that state. This state is shared by the whole
// process, so a test that goes through many cases puts it back after each one. A changed value is
// read from a later pass than the one that changed it.
class InformationWindowsTest : public debuggertest::DebuggerTest {
protected:
    // Draws the page once and checks its frame: the bold title, then a box holding the rows.
    void Draw(std::shared_ptr<IDebuggerWindow> page, const std::string& title) {
        Show(std::move(page));
        Step();
        const auto& pass = gui::LastPass();
        // Guards the three indexed reads below. A failed assertion leaves only this helper, so the
        // calling test goes on.
        ASSERT_GE(pass.size(), 3u);
        EXPECT_EQ(pass[0].kind, gui::ControlKind::BeginScrollView);
        EXPECT_EQ(pass[1].text, title);
        EXPECT_EQ(pass[2].kind, gui::ControlKind::BeginVertical);
        EXPECT_EQ(pass[2].style, "box");
    }
    // The row titles of the last pass (the labels 240 wide), in order.
    static std::vector<std::string> Titles() {
        // Titles are told from other labels by their fixed width alone, so a value label drawn at
        // that width would be listed as well.
        std::vector<std::string> out;
        for (const gui::Control& c : gui::LastPass())
            if (c.kind == gui::ControlKind::Label && c.width == ScrollableDebuggerWindowBase::TitleWidth)
                out.push_back(c.text);
        return out;
    }
};

TEST_F(InformationWindowsTest, RowsShowTheFactsInTheirFixedForms) {
    struct Case {
        std::string name;
        std::shared_ptr<IDebuggerWindow> page;
        std::string title;
        std::function<void()> set;
        std::vector<std::pair<std::string, std::string>> rows;
    };
    // The set functions of the cases write through this reference, and it stays in use across the
    // resets at the end of each round.
    engine::DeviceFacts& d = engine::Device();
    // The whole table, with its expected texts, is built before the first set function runs. Names
    // taken from the device here are therefore those of its starting state, which each reset has
    // to bring back. Two forms worth knowing: a battery level of 0.125 is 12.5 percent and shows
    // as 13%, and a shader level of 45 shows as Shader Model 4.5.
    const Case cases[] = {
        {"battery unknown",
         std::make_shared<SystemInformationWindow>(),
         "<b>System Information</b>",
         [&] { d.batteryLevel = -1; },
         {{"Battery Level:", "Unavailable"},
          {"Processor Frequency:", "2400 MHz"},
          {"Memory Size:", "4096 MB"},
          {"Device Type:", engine::DeviceTypeName(d.deviceType)},
          {"Battery Status:", engine::BatteryStatusName(d.batteryStatus)},
          {"Supports Vibration:", "True"}}},
        {"battery half",
         std::make_shared<SystemInformationWindow>(),
         "<b>System Information</b>",
         [&] { d.batteryLevel = 0.5f; },
         {{"Battery Level:", "50%"}}},
        {"battery rounds halves away",
         std::make_shared<SystemInformationWindow>(),
         "<b>System Information</b>",
         [&] { d.batteryLevel = 0.125f; },
         {{"Battery Level:", "13%"}}},
        {"sleep never",
         std::make_shared<ScreenInformationWindow>(),
         "<b>Screen Information</b>",
         [&] {
             // The two named timeouts have texts of their own; another value, such as 30 in a
             // later case, shows as the plain number.
             d.sleepTimeout = engine::kSleepNever;
             // At 96 dots an inch, 1366 pixels are 14.23 inches, and times 2.54 that is 36.14
             // centimetres; 768 pixels are exactly 8 inches or 20.32 centimetres.
             d.dpi = 96;
         },
         {{"Sleep Timeout", "Never Sleep"},
          {"Current Resolution", "1366 x 768 @ 60Hz"},
          {"Screen Width", "1366 px / 14.23 in / 36.14 cm"},
          {"Screen Height", "768 px / 8.00 in / 20.32 cm"},
          {"Screen DPI", "96.00"},
          {"Screen Orientation", engine::ScreenOrientationName(d.orientation)},
          {"Safe Area", "(x:0.00, y:0.00, width:1366.00, height:768.00)"},
          {"Support Resolutions", "1366 x 768 @ 60Hz"}}},
        {"sleep system",
         std::make_shared<ScreenInformationWindow>(),
         "<b>Screen Information</b>",
         [&] {
             d.sleepTimeout = engine::kSleepSystemSetting;
             // Two entries show the separator, which stands between the resolutions and not after
             // the last.
             d.resolutions = {{800, 600, 60}, {1920, 1080, 144}};
             d.cursorLockState = engine::CursorLockMode::Confined;
         },
         {{"Sleep Timeout", "System Setting"},
          {"Support Resolutions", "800 x 600 @ 60Hz; 1920 x 1080 @ 144Hz"},
          {"Cursor Lock State", engine::CursorLockModeName(engine::CursorLockMode::Confined)}}},
        {"sleep seconds",
         std::make_shared<ScreenInformationWindow>(),
         "<b>Screen Information</b>",
         [&] { d.sleepTimeout = 30; },
         {{"Sleep Timeout", "30"}}},
        {"shader 3.0",
         std::make_shared<GraphicsInformationWindow>(),
         "<b>Graphics Information</b>",
         [] { engine::GraphicsDevice().shaderLevel = 30; },
         {{"Shader Level:", "Shader Model 3.0"},
          {"Memory Size:", "1024 MB"},
          {"Supports GPU Fence", "False"}}},
        {"shader 4.5",
         std::make_shared<GraphicsInformationWindow>(),
         "<b>Graphics Information</b>",
         [] { engine::GraphicsDevice().shaderLevel = 45; },
         {{"Shader Level:", "Shader Model 4.5"}}},
        {"pause",
         std::make_shared<TimeInformationWindow>(),
         "<b>Time Information</b>",
         [this] { player->TimeScale(0); },
         {{"Time Scale", "0 [Pause]"}, {"In Fixed Time Step", "False"}}},
        {"slower",
         std::make_shared<TimeInformationWindow>(),
         "<b>Time Information</b>",
         [this] { player->TimeScale(0.5f); },
         {{"Time Scale", "0.5 [Slower]"}}},
        {"normal",
         std::make_shared<TimeInformationWindow>(),
         "<b>Time Information</b>",
         [this] { player->TimeScale(1); },
         {{"Time Scale", "1 [Normal]"}, {"Delta Time", "0.015625"}}},
        {"faster",
         std::make_shared<TimeInformationWindow>(),
         "<b>Time Information</b>",
         [this] { player->TimeScale(2); },
         {{"Time Scale", "2 [Faster]"}, {"Smooth Delta Time", "Unavailable"}}},
        {"no touches",
         std::make_shared<InputTouchInformationWindow>(),
         "<b>Input Touch Information</b>",
         [] {},
         {{"Touches:", ""}, {"Touch Count:", "0"}}},
        {"two touches",
         std::make_shared<InputTouchInformationWindow>(),
         "<b>Input Touch Information</b>",
         [] {
             // The first touch keeps its default pressure and phase, which show as 1 and Began.
             // Each touch is written as position, movement, raw position, pressure and phase, with
             // a semicolon between touches.
             input::Touch a, b;
             a.position = a.rawPosition = {1, 2};
             a.deltaPosition = {0.5f, 0};
             b.fingerId = 1;
             // 30.25 is exact in binary and thus a true tie at one decimal; the expected 30.3
             // shows that halves round away from zero.
             b.position = b.rawPosition = {30.25f, 40};
             b.pressure = 0.5f;
             b.phase = input::TouchPhase::Moved;
             input::SetTouches({a, b});
         },
         {{"Touch Count:", "2"},
          {"Touches:", std::string("(1.0, 2.0), (0.5, 0.0), (1.0, 2.0), 1, ") +
                           std::string(input::TouchPhaseName(input::TouchPhase::Began)) +
                           "; (30.3, 40.0), (0.0, 0.0), (30.3, 40.0), 0.5, " +
                           std::string(input::TouchPhaseName(input::TouchPhase::Moved))}}},
        {"odd floats",
         std::make_shared<InputLocationInformationWindow>(),
         "<b>Input Location Information</b>",
         [] {
             // The data is written directly and the service is not started, so the status row
             // still has to say Stopped.
             input::LocationInfo& last = input::Location().lastData;
             last.latitude = std::numeric_limits<float>::quiet_NaN();
             last.longitude = std::numeric_limits<float>::infinity();
             last.altitude = -std::numeric_limits<float>::infinity();
             // A number this large takes the exponent form 1E+20 instead of a row of zeros.
             last.horizontalAccuracy = 1e20f;
         },
         {{"Latitude:", "NaN"},
          {"Longitude:", "Infinity"},
          {"Altitude:", "-Infinity"},
          {"Horizontal Accuracy:", "1E+20"},
          {"Status:", std::string(input::LocationStatusName(input::LocationStatus::Stopped))}}},
        {"acceleration",
         std::make_shared<InputAccelerationInformationWindow>(),
         "<b>Input Acceleration Information</b>",
         [] {
             // The vector is shown with one decimal, so 0.25 becomes 0.3, while the event's time
             // keeps its digits as 0.016.
             input::AddAccelerationEvent({0, -1, 0.25f}, 0.016f);
         },
         {{"Acceleration:", "(0.0, -1.0, 0.3)"},
          {"Acceleration Event Count:", "1"},
          {"Acceleration Events:", "(0.0, -1.0, 0.3), 0.016"}}},
        {"environment",
         std::make_shared<EnvironmentInformationWindow>(),
         "<b>Environment Information</b>",
         [&] {
             d.installerName = "com.store.installer";
             d.engineVersion = "2.5.1";
         },
         {{"Plinth Version:", "2.5.1"},
          {"Install Name:", "com.store.installer"},
          {"Platform:", "Android"},
          {"Internet Reachability:", engine::ReachabilityName(d.internetReachability)},
          {"Is Playing:", "True"},
          {"Is Mobile Platform:", "True"},
          {"Is Console Platform:", "False"},
          {"Target Frame Rate:", "-1"}}},
        {"paths",
         std::make_shared<PathInformationWindow>(),
         "<b>Path Information</b>",
         [] {},
         {{"Persistent Data Path:", d.persistentDataPath}, {"Temporary Cache Path:", d.temporaryCachePath}}},
        {"web player",
         std::make_shared<WebPlayerInformationWindow>(),
         "<b>Web Player Information</b>",
         [] {},
         {{"Absolute URL:", "Unavailable"}}},
        {"input summary",
         std::make_shared<InputSummaryInformationWindow>(),
         "<b>Input Summary Information</b>",
         [] {
             // The mouse is moved in two dimensions, but the row shows three, with the last one
             // zero.
             input::MoveMouse({10, 20});
             input::TypeText("ab");
         },
         {{"Mouse Position:", "(10.0, 20.0, 0.0)"},
          {"Input String:", "ab"},
          {"IME Is Selected:", "Unavailable"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The state is set before the page is drawn, because the rows take their values during the
        // pass.
        c.set();
        Draw(c.page, c.title);
        for (const auto& [title, value] : c.rows)
            EXPECT_EQ(Row(title), value) << title;
        // Everything a case may have changed is put back, or a time scale of 0 or a list of
        // touches would leak into the next case. The test's own folder is passed in so that the
        // path rows keep matching the texts taken from the device when the table was built.
        engine::ResetDevice(root.path());
        engine::ResetGraphics();
        input::Reset();
        player->TimeScale(1);
    }
}

TEST_F(InformationWindowsTest, RowTitlesAreThoseOfTheTables) {
    Draw(std::make_shared<SystemInformationWindow>(), "<b>System Information</b>");
    // The whole list is compared, so a title that is missing, added or out of order fails the
    // test.
    EXPECT_EQ(Titles(), (std::vector<std::string>{
                            "Device Unique ID:", "Device Name:", "Device Type:", "Device Model:",
                            "Processor Type:", "Processor Count:", "Processor Frequency:", "Memory Size:",
                            "Operating System Family:", "Operating System:", "Battery Status:",
                            "Battery Level:", "Supports Audio:", "Supports Location Service:",
                            "Supports Accelerometer:", "Supports Gyroscope:", "Supports Vibration:"}));
    Draw(std::make_shared<ScreenInformationWindow>(), "<b>Screen Information</b>");
    EXPECT_EQ(Titles(),
              (std::vector<std::string>{"Current Resolution", "Screen Width", "Screen Height", "Screen DPI",
                                        "Screen Orientation", "Is Full Screen", "Sleep Timeout",
                                        "Cursor Visible", "Cursor Lock State", "Auto Landscape Left",
                                        "Auto Landscape Right", "Auto Portrait", "Auto Portrait Upside Down",
                                        "Safe Area", "Support Resolutions"}));
    Draw(std::make_shared<ProfilerInformationWindow>(), "<b>Profiler Information</b>");
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Supported:", "Enabled:", "Enable Binary Log:",
                                                  "Lua Used Size:", "Lua Heap Size:", "Used Heap Size:",
                                                  "Total Allocated Memory:", "Total Reserved Memory:",
                                                  "Total Unused Reserved Memory:", "Temp Allocator Size:"}));
    // The value beside a title fills the rest of its row.
    const gui::Control* value = Find(*Row("Supported:"));
    // Find is given the text that Row returned for the value, and the pointer has to be checked
    // before the width is read through it.
    ASSERT_TRUE(value);
    EXPECT_EQ(value->expandWidth, true);
}

TEST_F(InformationWindowsTest, TheProfilerShowsSizesInMegabytes) {
    // A megabyte is 1024 * 1024 = 1048576 bytes here, so 1572864 bytes are 1.5 of them; three
    // decimals are always written, for zero too.
    EXPECT_EQ(ProfilerInformationWindow::SizeText(1048576), "1.000 MB");
    EXPECT_EQ(ProfilerInformationWindow::SizeText(1572864), "1.500 MB");
    EXPECT_EQ(ProfilerInformationWindow::SizeText(0), "0.000 MB");
    Draw(std::make_shared<ProfilerInformationWindow>(), "<b>Profiler Information</b>");
    EXPECT_EQ(Row("Lua Used Size:"), "Unavailable");  // no Lua host in this test
    EXPECT_EQ(Row("Enable Binary Log:"), "False");
    // The real sizes differ from run to run, so only the form of the text is checked: digits, a
    // point, three decimals and the unit.
    engine::text::Regex megabytes(R"([0-9]+\.[0-9]{3} MB)");
    for (const char* title : {"Used Heap Size:", "Total Allocated Memory:", "Total Reserved Memory:"})
        EXPECT_TRUE(megabytes.MatchesAll(*Row(title))) << title << " " << *Row(title);
}

TEST_F(InformationWindowsTest, TheSceneRowsDescribeTheActiveScene) {
    // The only scene registered in this test, hence a build count of 1 and the build index 0. The
    // path given last is what the path row shows.
    player->Scenes().Register(
        "Level",
        [](engine::Scene&) {
            engine::GameObject::Create("A");
            engine::GameObject::Create("B");
        },
        "Scenes/Level.json");
    player->Scenes().Load("Level");
    // The load gets a frame to take effect before the page is shown, so that the page's host is
    // created in the new scene and counted among its roots.
    Step();
    Draw(std::make_shared<SceneInformationWindow>(), "<b>Scene Information</b>");
    EXPECT_EQ(Row("Scene Count:"), "1");
    EXPECT_EQ(Row("Scene Count In Build Settings:"), "1");
    EXPECT_EQ(Row("Active Scene Name:"), "Level");
    EXPECT_EQ(Row("Active Scene Path:"), "Scenes/Level.json");
    EXPECT_EQ(Row("Active Scene Build Index:"), "0");
    EXPECT_EQ(Row("Active Scene Is Loaded:"), "True");
    EXPECT_EQ(Row("Active Scene Root Count:"), "3");  // A, B and the page's host
}

TEST_F(InformationWindowsTest, SensorPagesSwitchTheirSensorsWithTheirButtons) {
    struct Case {
        std::shared_ptr<IDebuggerWindow> page;
        std::string title;
        // Reads the sensor's own state and not the page, so a button that changed only the display
        // would not pass.
        std::function<bool()> on;
        std::string row, onText;
    };
    const Case cases[] = {
        {std::make_shared<InputLocationInformationWindow>(), "<b>Input Location Information</b>",
         [] { return input::Location().status == input::LocationStatus::Running; },
         "Status:", std::string(input::LocationStatusName(input::LocationStatus::Running))},
        {std::make_shared<InputGyroscopeInformationWindow>(), "<b>Input Gyroscope Information</b>",
         [] { return input::Gyro().enabled; }, "Enabled:", "True"},
        {std::make_shared<InputCompassInformationWindow>(), "<b>Input Compass Information</b>",
         [] { return input::GetCompass().enabled; }, "Enabled:", "True"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Draw(c.page, c.title);
        // Both buttons are looked up in the pass that Draw has just made, before a click is sent.
        EXPECT_EQ(*Find("Enable")->height, 30);
        EXPECT_EQ(*Find("Disable")->height, 30);
        // The click is only noted here; the page receives it in the pass of the next step.
        script.Click("Enable");
        Step();
        EXPECT_TRUE(c.on());
        // The sensor is switched in the course of a pass, so the row is read from a further one,
        // which starts with the new state.
        Step();
        EXPECT_EQ(Row(c.row), c.onText);
        script.Click("Disable");
        Step();
        EXPECT_FALSE(c.on());
    }
    // The compass page is the last of the cases and still the one shown, so this row is its own.
    EXPECT_EQ(Row("Raw Vector:"), "(0.0, 0.0, 0.0)");
}

TEST_F(InformationWindowsTest, TheQualityGridSetsTheLevelOnlyWhenAnotherIsChosen) {
    auto page = std::make_shared<QualityInformationWindow>();
    // A reference to the live settings, so the checks after each step see what the page has set.
    engine::QualitySettings& q = engine::Quality();
    Draw(page, "<b>Quality Level</b>");
    EXPECT_EQ(Row("Current Quality Level:"), q.CurrentName());
    const gui::Control* grid = Find("SelectionGrid#0");
    ASSERT_TRUE(grid);
    // The grid offers the quality names in the order of their levels, so the index of a button is
    // the level it sets.
    EXPECT_EQ(grid->texts, q.names);
    EXPECT_EQ(grid->xCount, 3);
    EXPECT_EQ(grid->style, "toggle");
    // The recorded value of a grid is the index of its selected button, written as text.
    EXPECT_EQ(grid->value, std::to_string(q.level));
    for (const char* section :
         {"<b>Rendering Information</b>", "<b>Shadows Information</b>", "<b>Other Information</b>"})
        EXPECT_TRUE(Drawn(section)) << section;
    EXPECT_EQ(Row("Async Upload Time Slice:"), "2 ms");
    EXPECT_EQ(Row("Async Upload Buffer Size:"), "16 MB");

    // Choosing the current level must not apply it again, since applying a level can be costly;
    // the counter of level changes has to stay at 0.
    script.Choose("SelectionGrid#0", q.level);  // the selected level again
    Step();
    EXPECT_EQ(q.levelChanges, 0);

    // Here the choice is made by the button's text, and the name at index 1 leads to level 1.
    script.Choose(q.names[1]);
    Step();
    EXPECT_EQ(q.level, 1);
    EXPECT_EQ(q.levelChanges, 1);
    // The toggle has not been touched yet, so the change is applied without the expensive part.
    EXPECT_FALSE(q.lastApplyExpensiveChanges);

    // The toggle and the choice are handled in the same step, and the new level must already be
    // applied with the toggle's new value.
    script.SetToggle("Apply expensive changes on quality level change.", true);
    script.Choose(q.names[4]);
    Step();
    EXPECT_TRUE(page->ApplyExpensiveChanges());
    EXPECT_EQ(q.level, 4);
    EXPECT_TRUE(q.lastApplyExpensiveChanges);
    // The level changed during the last pass, so one more is drawn before the name in the row is
    // compared.
    Step();
    EXPECT_EQ(Row("Current Quality Level:"), q.names[4]);
}

TEST_F(InformationWindowsTest, ValueTextsAreCultureInvariant) {
    EXPECT_EQ(InformationText::Bool(true), "True");
    // The shortest text that stands for the float is expected, not the digits of its exact binary
    // value, 0.100000001 and so on.
    EXPECT_EQ(InformationText::Decimal(0.1f), "0.1");
    EXPECT_EQ(InformationText::Decimal(std::nanf("")), "NaN");
    // -0.04 rounds to zero at one decimal and must lose its minus sign; 2.25 is a tie and goes up
    // to 2.3.
    EXPECT_EQ(InformationText::Vector(engine::Vec2{-0.04f, 2.25f}), "(0.0, 2.3)");
    // As a float, 1.005 lies slightly below that number, at about 1.004999995, and rounding this
    // exact value would give 1.00. The expected 1.01 means that the rounding starts from the short
    // decimal text of the float.
    EXPECT_EQ(InformationText::Area({1.005f, 2, 3, 4}), "(x:1.01, y:2.00, width:3.00, height:4.00)");
    // An empty list gives an empty text, without a separator or a placeholder.
    EXPECT_EQ(InformationText::List({}), "");
    EXPECT_EQ(InformationText::List({"a", "b", "c"}), "a; b; c");
}

}  // namespace

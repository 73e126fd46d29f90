#pragma once
// Shared set-up of the debug console's tests: a running player, the settings store in a fresh folder, the
// framework log writing to the engine log (the console's own errors are lines of it), the clock fixed at
// 2024-05-01 13:05:09.042 UTC, a screen of 96 DPI, and a scripted user answering the immediate-mode pass. A
// page is drawn alone by a Host component; the whole console is switched on as a development build would.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/device/Clock.h"
#include "engine/device/Device.h"
#include "engine/gfx/GraphicsFacts.h"
#include "engine/io/Settings.h"
#include "engine/ui/ImGui.h"
#include "framework/Utility.h"
#include "framework/log/DefaultLogHelper.h"
#include "framework/log/Log.h"
#include "presentation/PresentationInstall.h"
#include "presentation/debugger/DebugerManager.h"
#include "presentation/debugger/IDebuggerWindow.h"
#include "testkit/TempFolder.h"

namespace debuggertest {

namespace gui = engine::imgui;

// 2024-05-01 13:05:09.042 UTC.
inline engine::clock::TimePoint FixedNow() {
    using namespace std::chrono;
    return engine::clock::TimePoint(seconds(1714568709) + milliseconds(42));
}

// Draws one page in the pass, as the console would once the page is selected.
class Host : public gui::GuiBehaviour {
public:
    std::shared_ptr<VAvivozozo::IDebuggerWindow> page;
    void OnGui() override {
        if (page) page->OnDraw();
    }
};

class DebuggerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ResetDevice(root.path());
        engine::ResetGraphics();
        engine::clock::TimeZone("UTC");
        engine::clock::SetForTest(FixedNow());
        VAvivozozo::Utility::Converter::ScreenDpi = 96;
        VAvivozozo::Log::SetLogHelperForTest(std::make_shared<VAvivozozo::DefaultLogHelper>());
        InstallPresentation();
        player = std::make_unique<engine::Player>();
        player->Boot();
        engine::settings::Open(engine::Device().persistentDataPath);
        gui::SetScript(&script);
    }
    void TearDown() override {
        gui::SetScript(nullptr);
        player.reset();
        engine::settings::Close();
        VAvivozozo::Log::SetLogHelperForTest();
        VAvivozozo::Utility::Converter::ScreenDpi = 0;
        engine::clock::UseSystemClock();
        engine::ResetGraphics();
        engine::ResetDevice();
    }

    void Step() { player->Step(1.0 / 64); }

    // A page drawn alone from the next pass on.
    Host* Show(std::shared_ptr<VAvivozozo::IDebuggerWindow> page) {
        if (!host) host = engine::GameObject::Create("Host")->AddComponent<Host>();
        host->page = std::move(page);
        return host;
    }

    // The console as a scene would carry it: the creation step deactivates its object; switched on, the
    // object is active again and ActiveWindow set. Its pages are registered by the next frame.
    VAvivozozo::DebugerManager* SwitchOn(bool fullWindow = true) {
        auto* manager = engine::GameObject::Create("Debugger")->AddComponent<VAvivozozo::DebugerManager>();
        manager->ShowFullWindow(fullWindow);
        manager->Owner().SetActive(true);
        manager->ActiveWindow(true);
        Step();
        return manager;
    }

    // The first control of the last pass with this key (text, or kind and ordinal), or null.
    static const gui::Control* Find(std::string_view key) {
        for (const gui::Control& c : gui::LastPass())
            if (c.key == key) return &c;
        return nullptr;
    }
    static bool Drawn(std::string_view key) { return Find(key) != nullptr; }
    // The value beside a row title of the last pass (DrawItem's second label); none when the row is absent.
    static std::optional<std::string> Row(std::string_view title) {
        const auto& pass = gui::LastPass();
        for (size_t i = 0; i + 1 < pass.size(); ++i)
            if (pass[i].kind == gui::ControlKind::Label && pass[i].text == title &&
                pass[i + 1].kind == gui::ControlKind::Label)
                return pass[i + 1].text;
        return std::nullopt;
    }
    // The texts of one kind of control in the last pass, in order.
    static std::vector<std::string> Texts(gui::ControlKind kind) {
        std::vector<std::string> out;
        for (const gui::Control& c : gui::LastPass())
            if (c.kind == kind) out.push_back(c.text);
        return out;
    }

    testkit::TempFolder root;
    std::unique_ptr<engine::Player> player;
    gui::Script script;
    Host* host = nullptr;
};

}  // namespace debuggertest

/*
 * Keeps the console's window placement in the settings and lets the user change it. Initialize
 * loads the stored values into the manager, the drawing method changes only the manager, and
 * OnUpdate compares the manager with the m_Last fields and stores what differs. A change is
 * therefore saved the same way whether it came from a slider or elsewhere. Initialize has to run
 * before OnUpdate, so that the comparison starts from the loaded values.
 */
#include "presentation/debugger/SettingsWindow.h"

#include <algorithm>
#include <string>

#include "engine/device/Device.h"
#include "engine/io/Settings.h"
#include "engine/ui/ImGui.h"
#include "presentation/debugger/DebugerManager.h"

namespace VAvivozozo {

namespace gui = engine::imgui;
namespace settings = engine::settings;

namespace {

// One "<label> - slider +" row: the repeat buttons step the value while held, the result stays within
// lo .. hi (a range the screen leaves empty is lo .. lo).
float SliderRow(const char* label, float value, float lo, float hi, float step) {
    // std::clamp needs lo <= hi. A screen 90 wide gives hi = 70 for the width row, raised here to
    // 100, so the width is fixed at 100.
    hi = std::max(lo, hi);
    gui::BeginHorizontal();
    gui::Label(label, {gui::Width(60)});
    if (gui::RepeatButton("-", {gui::Width(30)})) value -= step;
    value = gui::HorizontalSlider(value, lo, hi);
    if (gui::RepeatButton("+", {gui::Width(30)})) value += step;
    // Needed after the buttons, which may step past an end: 100 - 1 = 99 goes back to 100.
    value = std::clamp(value, lo, hi);
    gui::EndHorizontal();
    return value;
}

}  // namespace

void SettingsWindow::Initialize(std::span<const std::any>) {
    DebugerManager* manager = DebugerManager::Instance();
    if (!manager) return;
    const engine::Rect icon = DebugerManager::DefaultIconRect, window = DebugerManager::DefaultWindowRect;
    // A key not stored yet yields the default. The m_Last fields take the same values the manager
    // is given below, so that loading alone leaves OnUpdate nothing to write.
    m_LastIconX = settings::GetFloat(IconXKey, icon.x);
    m_LastIconY = settings::GetFloat(IconYKey, icon.y);
    m_LastWindowX = settings::GetFloat(WindowXKey, window.x);
    m_LastWindowY = settings::GetFloat(WindowYKey, window.y);
    m_LastWindowWidth = settings::GetFloat(WindowWidthKey, window.width);
    m_LastWindowHeight = settings::GetFloat(WindowHeightKey, window.height);
    m_LastWindowScale = settings::GetFloat(WindowScaleKey, DebugerManager::DefaultWindowScale);
    manager->WindowScale(m_LastWindowScale);
    // Only the icon's position is stored; its size is the default one.
    manager->IconRect({m_LastIconX, m_LastIconY, icon.width, icon.height});
    manager->WindowRect({m_LastWindowX, m_LastWindowY, m_LastWindowWidth, m_LastWindowHeight});
}

void SettingsWindow::OnUpdate(float, float) {
    DebugerManager* manager = DebugerManager::Instance();
    if (!manager) return;
    // The comparison is exact, and last is updated with the write, so a value that stays put is
    // written once and then left alone.
    auto store = [](float value, float& last, const char* key) {
        if (value == last) return;
        last = value;
        settings::SetFloat(key, value);
    };
    engine::Rect icon = manager->IconRect(), window = manager->WindowRect();
    store(icon.x, m_LastIconX, IconXKey);
    store(icon.y, m_LastIconY, IconYKey);
    store(window.x, m_LastWindowX, WindowXKey);
    store(window.y, m_LastWindowY, WindowYKey);
    store(window.width, m_LastWindowWidth, WindowWidthKey);
    store(window.height, m_LastWindowHeight, WindowHeightKey);
    store(manager->WindowScale(), m_LastWindowScale, WindowScaleKey);
}

void SettingsWindow::OnDrawScrollableWindow() {
    DebugerManager* manager = DebugerManager::Instance();
    if (!manager) return;
    const auto screenWidth = static_cast<float>(engine::Device().screenWidth);
    const auto screenHeight = static_cast<float>(engine::Device().screenHeight);

    gui::Label("<b>Window Settings</b>");
    gui::BeginVertical("box");

    gui::BeginHorizontal();
    gui::Label("Position:", {gui::Width(60)});
    gui::Label("Drag window caption to move position.");
    gui::EndHorizontal();

    engine::Rect window = manager->WindowRect();
    // The clamp in SliderRow acts even without input: a window 700 wide on a screen 640 wide gets
    // hi = 620 and is narrowed just by drawing this page.
    float width = SliderRow("Width:", window.width, 100, screenWidth - 20, 1);
    if (width != window.width) manager->WindowRect({window.x, window.y, width, window.height});

    // Read again because WindowRect is set as a whole; the older copy would undo a width changed
    // just above.
    window = manager->WindowRect();
    float height = SliderRow("Height:", window.height, 100, screenHeight - 20, 1);
    if (height != window.height) manager->WindowRect({window.x, window.y, window.width, height});

    float scale = SliderRow("Scale:", manager->WindowScale(), 0.5f, 4.0f, 0.01f);
    if (scale != manager->WindowScale()) manager->WindowScale(scale);

    gui::BeginHorizontal();
    static constexpr struct {
        const char* text;
        float scale;
    } kScales[] = {{"0.5x", 0.5f}, {"1.0x", 1.0f}, {"1.5x", 1.5f}, {"2.0x", 2.0f},
                   {"2.5x", 2.5f}, {"3.0x", 3.0f}, {"3.5x", 3.5f}, {"4.0x", 4.0f}};
    for (const auto& s : kScales)
        if (gui::Button(s.text, {gui::Height(60)})) manager->WindowScale(s.scale);
    gui::EndHorizontal();

    // Only the manager is reset here; the next OnUpdate sees the differences and stores the
    // defaults.
    if (gui::Button("Reset Window Settings", {gui::Height(30)})) {
        manager->IconRect(DebugerManager::DefaultIconRect);
        manager->WindowRect(DebugerManager::DefaultWindowRect);
        manager->WindowScale(DebugerManager::DefaultWindowScale);
    }
    gui::EndVertical();
}

}  // namespace VAvivozozo

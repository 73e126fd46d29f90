#pragma once
// VAvivozozo::DebugerManager: the in-game debug console. It owns the console's 27 pages, registers them in a
// tree of page groups before its first frame, and in each drawing pass shows either a small draggable button
// with the frame rate (the icon) or the full console window, both scaled by WindowScale.
//
// As shipped the console is inert: the creation step (which does not run the singleton's, so Instance() finds
// the console only by searching active components) deactivates the component's own object, and ActiveWindow
// is false. Switching it on takes an active object and ActiveWindow(true); the root group and the frame
// counter (interval 0.5 s) are made with the component, and every frame runs the counter and the root group's
// OnUpdate (the scaled and unscaled frame seconds), through which the pages store their settings.
//
// Pages and their tabs: "Console"; "Information" with "System", "Environment", "Screen", "Graphics", "Input"
// (Summary, Touch, Location, Acceleration, Gyroscope, Compass) and "Other" (Scene, Path, Time, Quality, Web
// Player); "Profiler" with "Summary" and "Memory" ("All" and a page per kind, named by the kind's type name);
// "Other" with "Settings". The root row ends with a close tab that goes back to the icon; the icon's button
// opens the window. Drawing happens in a DebugerManager::Gui component the console adds beside itself.
//
// Scene data (Reflect): the skin, m_ActiveWindowType (kept, never read), m_ShowFullWindow and the console
// page's fields. Main thread only.
#include <any>
#include <limits>
#include <memory>
#include <span>
#include <string_view>

#include "engine/Math.h"
#include "engine/ui/ImGui.h"
#include "framework/MonoSingleton.h"
#include "presentation/debugger/DebuggerWindowGroup.h"
#include "presentation/debugger/FpsCounter.h"

namespace engine {
class FieldVisitor;
}

namespace VAvivozozo {

class ConsoleWindow;
class RuntimeMemoryInformationWindowBase;
class SettingsWindow;

enum class DebuggerActiveWindowType { Auto = 0, Close = 1, Open = 2 };

class DebugerManager : public MonoSingleton<DebugerManager> {
public:
    static constexpr engine::Rect DefaultIconRect{10, 10, 100, 60};
    static constexpr engine::Rect DefaultWindowRect{10, 10, 800, 600};
    static constexpr float DefaultWindowScale = 1.0f;
    static constexpr float FpsUpdateInterval = 0.5f;

    // Draws the console in the immediate-mode pass while its console is active and enabled.
    class Gui : public engine::imgui::GuiBehaviour {
    public:
        void OnGui() override;
    };

    DebugerManager();
    ~DebugerManager() override;

    bool ActiveWindow() const { return m_ActiveWindow; }
    // Also enables or disables the component.
    void ActiveWindow(bool value);
    bool ShowFullWindow() const { return m_ShowFullWindow; }
    void ShowFullWindow(bool value) { m_ShowFullWindow = value; }
    engine::Rect IconRect() const { return m_IconRect; }
    void IconRect(engine::Rect value) { m_IconRect = value; }
    engine::Rect WindowRect() const { return m_WindowRect; }
    void WindowRect(engine::Rect value) { m_WindowRect = value; }
    float WindowScale() const { return m_WindowScale; }
    void WindowScale(float value) { m_WindowScale = value; }
    DebuggerActiveWindowType ActiveWindowType() const { return m_ActiveWindowType; }

    // Registers a page under a path of the root group, then initialises it with args. An empty path is the
    // error "Path is invalid.", a missing page "Debugger window is invalid." (VAvivozozo::Log).
    void RegisterDebuggerWindow(std::string_view path, std::shared_ptr<IDebuggerWindow> debuggerWindow,
                                std::span<const std::any> args);

    DebuggerWindowGroup& Root() { return *m_DebuggerWindowRoot; }
    ConsoleWindow& Console() { return *m_ConsoleWindow; }
    FpsCounter& Fps() { return *m_FpsCounter; }
    engine::imgui::Skin& Skin() { return m_Skin; }

    // The drawing pass.
    void OnGUI();

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    void DrawWindow();
    void DrawDebuggerWindowGroup(IDebuggerWindowGroup& group);
    void DrawDebuggerWindowIcon();

    engine::Rect m_DragRect{0, 0, std::numeric_limits<float>::max(), 30};
    engine::Rect m_IconRect = DefaultIconRect;
    engine::Rect m_WindowRect = DefaultWindowRect;
    float m_WindowScale = DefaultWindowScale;
    engine::imgui::Skin m_Skin;
    DebuggerActiveWindowType m_ActiveWindowType = DebuggerActiveWindowType::Auto;
    bool m_ShowFullWindow = false;
    bool m_ActiveWindow = false;

    std::shared_ptr<ConsoleWindow> m_ConsoleWindow;
    std::shared_ptr<IDebuggerWindow> m_SystemInformationWindow;
    std::shared_ptr<IDebuggerWindow> m_EnvironmentInformationWindow;
    std::shared_ptr<IDebuggerWindow> m_ScreenInformationWindow;
    std::shared_ptr<IDebuggerWindow> m_GraphicsInformationWindow;
    std::shared_ptr<IDebuggerWindow> m_InputSummaryInformationWindow;
    std::shared_ptr<IDebuggerWindow> m_InputTouchInformationWindow;
    std::shared_ptr<IDebuggerWindow> m_InputLocationInformationWindow;
    std::shared_ptr<IDebuggerWindow> m_InputAccelerationInformationWindow;
    std::shared_ptr<IDebuggerWindow> m_InputGyroscopeInformationWindow;
    std::shared_ptr<IDebuggerWindow> m_InputCompassInformationWindow;
    std::shared_ptr<IDebuggerWindow> m_SceneInformationWindow;
    std::shared_ptr<IDebuggerWindow> m_PathInformationWindow;
    std::shared_ptr<IDebuggerWindow> m_TimeInformationWindow;
    std::shared_ptr<IDebuggerWindow> m_QualityInformationWindow;
    std::shared_ptr<IDebuggerWindow> m_WebPlayerInformationWindow;
    std::shared_ptr<IDebuggerWindow> m_ProfilerInformationWindow;
    std::shared_ptr<RuntimeMemoryInformationWindowBase> m_RuntimeMemoryAllInformationWindow;
    std::shared_ptr<RuntimeMemoryInformationWindowBase> m_RuntimeMemoryTextureInformationWindow;
    std::shared_ptr<RuntimeMemoryInformationWindowBase> m_RuntimeMemoryMeshInformationWindow;
    std::shared_ptr<RuntimeMemoryInformationWindowBase> m_RuntimeMemoryMaterialInformationWindow;
    std::shared_ptr<RuntimeMemoryInformationWindowBase> m_RuntimeMemoryAnimationClipInformationWindow;
    std::shared_ptr<RuntimeMemoryInformationWindowBase> m_RuntimeMemoryAudioClipInformationWindow;
    std::shared_ptr<RuntimeMemoryInformationWindowBase> m_RuntimeMemoryFontInformationWindow;
    std::shared_ptr<RuntimeMemoryInformationWindowBase> m_RuntimeMemoryGameObjectInformationWindow;
    std::shared_ptr<RuntimeMemoryInformationWindowBase> m_RuntimeMemoryComponentInformationWindow;
    std::shared_ptr<SettingsWindow> m_SettingsWindow;

    std::unique_ptr<DebuggerWindowGroup> m_DebuggerWindowRoot;
    std::unique_ptr<FpsCounter> m_FpsCounter;
};

}  // namespace VAvivozozo

#pragma once
// VAvivozozo::SettingsWindow: the debug console's page of its own geometry. Initialize reads the icon's
// position, the window's position and size and the scale from the settings store (floats, keys below; the
// defaults of DebugerManager) and hands them to the console (the icon keeps its default size); the page's
// sliders and buttons change the window's width, height and scale, "Reset Window Settings" puts the defaults
// back. OnUpdate writes what changed since last read or written, so geometry reaches the store only while
// this page is the selected one (positions changed by dragging included). It reaches the console through
// DebugerManager::Instance(). Main thread only.
#include "presentation/debugger/ScrollableDebuggerWindowBase.h"

namespace VAvivozozo {

class SettingsWindow : public ScrollableDebuggerWindowBase {
public:
    static constexpr const char* IconXKey = "Debugger.Icon.X";
    static constexpr const char* IconYKey = "Debugger.Icon.Y";
    static constexpr const char* WindowXKey = "Debugger.Window.X";
    static constexpr const char* WindowYKey = "Debugger.Window.Y";
    static constexpr const char* WindowWidthKey = "Debugger.Window.Width";
    static constexpr const char* WindowHeightKey = "Debugger.Window.Height";
    static constexpr const char* WindowScaleKey = "Debugger.Window.Scale";

    void Initialize(std::span<const std::any> args) override;
    void OnUpdate(float elapseSeconds, float realElapseSeconds) override;

protected:
    void OnDrawScrollableWindow() override;

private:
    float m_LastIconX = 0;
    float m_LastIconY = 0;
    float m_LastWindowX = 0;
    float m_LastWindowY = 0;
    float m_LastWindowWidth = 0;
    float m_LastWindowHeight = 0;
    float m_LastWindowScale = 0;
};

}  // namespace VAvivozozo

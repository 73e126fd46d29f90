/*
 * Frames each page's content in a scroll view and offers the row helpers. The view is opened and
 * closed around OnDrawScrollableWindow, so a page must close its own groups before it returns.
 */
#include "presentation/debugger/ScrollableDebuggerWindowBase.h"

#include "engine/ui/ImGui.h"

namespace VAvivozozo {

namespace gui = engine::imgui;

void ScrollableDebuggerWindowBase::OnDraw() {
    m_ScrollPosition = gui::BeginScrollView(m_ScrollPosition);
    OnDrawScrollableWindow();
    gui::EndScrollView();
}

void ScrollableDebuggerWindowBase::DrawItem(std::string_view title, std::string_view content) {
    gui::BeginHorizontal();
    gui::Label(title, {gui::Width(TitleWidth)});
    gui::Label(content, {gui::ExpandWidth(true)});
    gui::EndHorizontal();
}

std::optional<bool> ScrollableDebuggerWindowBase::DrawSwitchButtons() {
    // Stays empty in a pass where neither button is pressed, so a caller can tell that from false.
    std::optional<bool> pressed;
    gui::BeginHorizontal();
    if (gui::Button("Enable", {gui::Height(30)})) pressed = true;
    if (gui::Button("Disable", {gui::Height(30)})) pressed = false;
    gui::EndHorizontal();
    return pressed;
}

}  // namespace VAvivozozo

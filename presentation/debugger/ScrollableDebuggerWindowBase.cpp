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

}  // namespace VAvivozozo

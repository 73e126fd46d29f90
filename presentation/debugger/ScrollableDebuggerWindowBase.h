#pragma once
// VAvivozozo::ScrollableDebuggerWindowBase: the base of the console pages whose content scrolls (the
// information, memory and settings pages). OnDraw opens a scroll view at the page's scroll position, keeps
// the position the view returns, draws OnDrawScrollableWindow and closes the view; the other page steps do
// nothing unless a page replaces them. DrawItem draws one "title: value" row: the title in a column
// TitleWidth wide, the value in a label filling the rest; DrawSwitchButtons the sensor pages' row of
// "Enable" and "Disable". Main thread only.
#include <optional>
#include <string_view>

#include "engine/Math.h"
#include "presentation/debugger/IDebuggerWindow.h"

namespace VAvivozozo {

class ScrollableDebuggerWindowBase : public IDebuggerWindow {
public:
    static constexpr float TitleWidth = 240.0f;

    void Initialize(std::span<const std::any> args) override {}
    void Shutdown() override {}
    void OnEnter() override {}
    void OnLeave() override {}
    void OnUpdate(float elapseSeconds, float realElapseSeconds) override {}
    void OnDraw() final;

    engine::Vec2 ScrollPosition() const { return m_ScrollPosition; }

protected:
    virtual void OnDrawScrollableWindow() = 0;
    static void DrawItem(std::string_view title, std::string_view content);
    // A row of the buttons "Enable" and "Disable", 30 high: true or false in the pass one is pressed.
    static std::optional<bool> DrawSwitchButtons();

private:
    engine::Vec2 m_ScrollPosition;
};

}  // namespace VAvivozozo

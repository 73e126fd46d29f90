/*
 * Draws one box of touch rows through the base's DrawItem, with values turned to text by
 * InformationText. Device-wide facts come first, then the count and one text per current touch.
 * Nothing is kept between passes.
 */
#include "presentation/debugger/InputTouchInformationWindow.h"

#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/text/Format.h"
#include "engine/ui/ImGui.h"
#include "presentation/debugger/InformationText.h"

namespace VAvivozozo {

namespace gui = engine::imgui;
namespace input = engine::input;
using T = InformationText;

void InputTouchInformationWindow::OnDrawScrollableWindow() {
    // Touch pressure, styluses and the mouse simulated by touches are not the platform's: Unavailable.
    gui::Label("<b>Input Touch Information</b>");
    gui::BeginVertical("box");
    DrawItem("Touch Supported:", T::Bool(input::TouchSupported()));
    DrawItem("Touch Pressure Supported:", T::Unavailable);
    DrawItem("Stylus Touch Supported:", T::Unavailable);
    DrawItem("Simulate Mouse With Touches:", T::Unavailable);
    DrawItem("Multi Touch Enabled:", T::Bool(input::MultiTouchEnabled()));
    DrawItem("Touch Count:", T::Int(input::TouchCount()));
    // One text per touch, in the order position, delta, raw position, pressure, phase. They are
    // collected first because the row takes a single value; with no touches T::List gets an empty
    // list.
    std::vector<std::string> touches;
    for (const input::Touch& t : input::Touches())
        touches.push_back(engine::text::Format("{0}, {1}, {2}, {3}, {4}", T::Vector(t.position),
                                               T::Vector(t.deltaPosition), T::Vector(t.rawPosition),
                                               T::Decimal(t.pressure), input::TouchPhaseName(t.phase)));
    DrawItem("Touches:", T::List(touches));
    gui::EndVertical();
}

}  // namespace VAvivozozo

/*
 * Shows the current acceleration, the number of acceleration events and the events themselves, the
 * latter folded into one row of text.
 */
#include "presentation/debugger/InputAccelerationInformationWindow.h"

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

void InputAccelerationInformationWindow::OnDrawScrollableWindow() {
    gui::Label("<b>Input Acceleration Information</b>");
    gui::BeginVertical("box");
    DrawItem("Acceleration:", T::Vector(input::Acceleration()));
    const auto& events = input::AccelerationEvents();
    DrawItem("Acceleration Event Count:", T::Int(static_cast<int64_t>(events.size())));
    std::vector<std::string> items;
    // Each event becomes its vector and its time step, such as "(0.0, -1.0, 0.0), 0.02"; since
    // commas already occur inside an item, the list's "; " is what separates events.
    for (const input::AccelerationEvent& e : events)
        items.push_back(engine::text::Format("{0}, {1}", T::Vector(e.acceleration), T::Decimal(e.deltaTime)));
    DrawItem("Acceleration Events:", T::List(items));
    gui::EndVertical();
}

}  // namespace VAvivozozo

#include "presentation/debugger/InputSummaryInformationWindow.h"

#include "engine/input/Input.h"
#include "engine/ui/ImGui.h"
#include "presentation/debugger/InformationText.h"

namespace VAvivozozo {

namespace gui = engine::imgui;
namespace input = engine::input;
using T = InformationText;

void InputSummaryInformationWindow::OnDrawScrollableWindow() {
    // The platform has no back-button setting, no physical orientation apart from the screen's, no input
    // method editor and no sensor compensation: those rows show Unavailable.
    gui::Label("<b>Input Summary Information</b>");
    gui::BeginVertical("box");
    DrawItem("Back Button Leaves App:", T::Unavailable);
    DrawItem("Device Orientation:", T::Unavailable);
    DrawItem("Mouse Present:", T::Bool(input::MousePresent()));
    DrawItem("Mouse Position:", T::Vector(input::MousePosition()));
    DrawItem("Mouse Scroll Delta:", T::Vector(input::MouseScrollDelta()));
    DrawItem("Any Key:", T::Bool(input::AnyKey()));
    DrawItem("Any Key Down:", T::Bool(input::AnyKeyDown()));
    DrawItem("Input String:", input::InputString());
    DrawItem("IME Is Selected:", T::Unavailable);
    DrawItem("IME Composition Mode:", T::Unavailable);
    DrawItem("Compensate Sensors:", T::Unavailable);
    DrawItem("Composition Cursor Position:", T::Unavailable);
    DrawItem("Composition String:", T::Unavailable);
    gui::EndVertical();
}

}  // namespace VAvivozozo

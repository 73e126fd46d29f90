/*
 * Draws the compass state and readings below a pair of switch buttons whose result is written back
 * to the input system.
 */
#include "presentation/debugger/InputCompassInformationWindow.h"

#include "engine/input/Input.h"
#include "engine/ui/ImGui.h"
#include "presentation/debugger/InformationText.h"

namespace VAvivozozo {

namespace gui = engine::imgui;
namespace input = engine::input;
using T = InformationText;

void InputCompassInformationWindow::OnDrawScrollableWindow() {
    // Held as a mutable reference because the buttons below change it; a copy would lose the
    // switch.
    input::Compass& compass = input::GetCompass();
    gui::Label("<b>Input Compass Information</b>");
    gui::BeginVertical("box");
    // An empty result leaves the setting alone. Handling it before the rows lets "Enabled" show
    // the new value in the same pass.
    if (std::optional<bool> on = DrawSwitchButtons()) compass.enabled = *on;
    DrawItem("Enabled:", T::Bool(compass.enabled));
    DrawItem("Heading Accuracy:", T::Decimal(compass.headingAccuracy));
    DrawItem("Magnetic Heading:", T::Decimal(compass.magneticHeading));
    DrawItem("Raw Vector:", T::Vector(compass.rawVector));
    DrawItem("Timestamp:", T::Decimal(compass.timestamp));
    DrawItem("True Heading:", T::Decimal(compass.trueHeading));
    gui::EndVertical();
}

}  // namespace VAvivozozo

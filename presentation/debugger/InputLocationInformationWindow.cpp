/*
 * Draws the location service's status and its last reading, with buttons that start or stop the
 * service before the rows are read.
 */
#include "presentation/debugger/InputLocationInformationWindow.h"

#include "engine/input/Input.h"
#include "engine/ui/ImGui.h"
#include "presentation/debugger/InformationText.h"

namespace VAvivozozo {

namespace gui = engine::imgui;
namespace input = engine::input;
using T = InformationText;

void InputLocationInformationWindow::OnDrawScrollableWindow() {
    input::LocationService& location = input::Location();
    gui::Label("<b>Input Location Information</b>");
    gui::BeginVertical("box");
    // The service is switched by calls rather than by a flag: true starts it, false stops it, and
    // an empty result calls neither.
    if (std::optional<bool> on = DrawSwitchButtons()) *on ? location.Start() : location.Stop();
    // Bound by reference after the switch, so the rows below read the service's own data as it
    // stands following a start or stop.
    const input::LocationInfo& last = location.lastData;
    DrawItem("Is Enabled By User:", T::Bool(location.isEnabledByUser));
    DrawItem("Status:", input::LocationStatusName(location.status));
    DrawItem("Horizontal Accuracy:", T::Decimal(last.horizontalAccuracy));
    DrawItem("Vertical Accuracy:", T::Decimal(last.verticalAccuracy));
    DrawItem("Longitude:", T::Decimal(last.longitude));
    DrawItem("Latitude:", T::Decimal(last.latitude));
    DrawItem("Altitude:", T::Decimal(last.altitude));
    DrawItem("Timestamp:", T::Decimal(last.timestamp));
    gui::EndVertical();
}

}  // namespace VAvivozozo

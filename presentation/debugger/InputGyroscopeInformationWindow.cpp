/*
 * Draws the gyroscope's state and motion readings, with switch buttons that write to the same
 * object the rows read from.
 */
#include "presentation/debugger/InputGyroscopeInformationWindow.h"

#include "engine/input/Input.h"
#include "engine/ui/ImGui.h"
#include "presentation/debugger/InformationText.h"

namespace VAvivozozo {

namespace gui = engine::imgui;
namespace input = engine::input;
using T = InformationText;

void InputGyroscopeInformationWindow::OnDrawScrollableWindow() {
    input::Gyroscope& gyro = input::Gyro();
    gui::Label("<b>Input Gyroscope Information</b>");
    gui::BeginVertical("box");
    // The optional separates "no change" from "switch off": testing it asks whether there is a
    // choice, and dereferencing it gives the choice.
    if (std::optional<bool> on = DrawSwitchButtons()) gyro.enabled = *on;
    DrawItem("Enabled:", T::Bool(gyro.enabled));
    DrawItem("Update Interval:", T::Decimal(gyro.updateInterval));
    // The attitude is converted to Euler angles first, so it fits the three-component text used
    // for the other readings.
    DrawItem("Attitude:", T::Vector(gyro.attitude.EulerAngles()));
    DrawItem("Gravity:", T::Vector(gyro.gravity));
    DrawItem("Rotation Rate:", T::Vector(gyro.rotationRate));
    DrawItem("Rotation Rate Unbiased:", T::Vector(gyro.rotationRateUnbiased));
    DrawItem("User Acceleration:", T::Vector(gyro.userAcceleration));
    gui::EndVertical();
}

}  // namespace VAvivozozo

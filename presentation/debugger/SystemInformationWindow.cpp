/*
 * Draws one box of label and value rows from the device facts. The facts are looked up anew in
 * each draw and nothing is kept between passes, so the page has no state to initialize or refresh.
 * Numbers and flags are turned into text here; enumerations go through the engine's own name
 * functions.
 */
#include "presentation/debugger/SystemInformationWindow.h"

#include "engine/device/Device.h"
#include "engine/text/Format.h"
#include "engine/ui/ImGui.h"
#include "presentation/debugger/InformationText.h"

namespace VAvivozozo {

namespace gui = engine::imgui;
using T = InformationText;

void SystemInformationWindow::OnDrawScrollableWindow() {
    const engine::DeviceFacts& d = engine::Device();
    gui::Label("<b>System Information</b>");
    gui::BeginVertical("box");
    DrawItem("Device Unique ID:", d.deviceUniqueIdentifier);
    DrawItem("Device Name:", d.deviceName);
    DrawItem("Device Type:", engine::DeviceTypeName(d.deviceType));
    DrawItem("Device Model:", d.deviceModel);
    DrawItem("Processor Type:", d.processorType);
    DrawItem("Processor Count:", T::Int(d.processorCount));
    DrawItem("Processor Frequency:", engine::text::Format("{0} MHz", d.processorFrequencyMHz));
    DrawItem("Memory Size:", engine::text::Format("{0} MB", d.systemMemoryMB));
    DrawItem("Operating System Family:", engine::OperatingSystemFamilyName(d.operatingSystemFamily));
    DrawItem("Operating System:", d.operatingSystem);
    DrawItem("Battery Status:", engine::BatteryStatusName(d.batteryStatus));
    // A negative level stands for no reading and must be caught before the scaling, or -1 would be
    // shown as a percentage of -100. Other levels are fractions: 0.5 times 100 gives "50%". The
    // explicit std::string gives both arms one type.
    DrawItem("Battery Level:", d.batteryLevel < 0 ? std::string(T::Unavailable)
                                                  : engine::text::Format("{0:F0}%", d.batteryLevel * 100.0f));
    DrawItem("Supports Audio:", T::Bool(d.supportsAudio));
    DrawItem("Supports Location Service:", T::Bool(d.supportsLocationService));
    DrawItem("Supports Accelerometer:", T::Bool(d.supportsAccelerometer));
    DrawItem("Supports Gyroscope:", T::Bool(d.supportsGyroscope));
    DrawItem("Supports Vibration:", T::Bool(d.supportsVibration));
    gui::EndVertical();
}

}  // namespace VAvivozozo

/*
 * Draws one box of rows from the shared device facts. The local helpers turn resolutions, lengths
 * and the sleep timeout into text; other values go through InformationText, the engine's enum
 * names or a plain format. The supported modes come last, gathered into one row.
 */
#include "presentation/debugger/ScreenInformationWindow.h"

#include <vector>

#include "engine/device/Device.h"
#include "engine/text/Format.h"
#include "engine/ui/ImGui.h"
#include "framework/Utility.h"
#include "presentation/debugger/InformationText.h"

namespace VAvivozozo {

namespace gui = engine::imgui;
using engine::text::Format;
using T = InformationText;

namespace {

// Shared by the current resolution and the supported list so both read alike: 1920, 1080 and 60
// give "1920 x 1080 @ 60Hz".
std::string ResolutionText(const engine::Resolution& r) {
    return Format("{0} x {1} @ {2}Hz", r.width, r.height, r.refreshRate);
}

// The pixel count is printed as the whole number it is; only the inch and centimetre conversions
// take the float.
std::string LengthText(int pixels) {
    auto p = static_cast<float>(pixels);
    return Format("{0} px / {1:F2} in / {2:F2} cm", pixels, Utility::Converter::GetInchesFromPixels(p),
                  Utility::Converter::GetCentimetersFromPixels(p));
}

// The two special constants are tested first, or they would show as bare numbers. Any other value,
// such as 30, is printed as it is.
std::string SleepTimeoutText(int timeout) {
    if (timeout == engine::kSleepNever) return "Never Sleep";
    if (timeout == engine::kSleepSystemSetting) return "System Setting";
    return T::Int(timeout);
}

}  // namespace

void ScreenInformationWindow::OnDrawScrollableWindow() {
    const engine::DeviceFacts& d = engine::Device();
    gui::Label("<b>Screen Information</b>");
    gui::BeginVertical("box");
    DrawItem("Current Resolution", ResolutionText({d.screenWidth, d.screenHeight, d.refreshRate}));
    DrawItem("Screen Width", LengthText(d.screenWidth));
    DrawItem("Screen Height", LengthText(d.screenHeight));
    DrawItem("Screen DPI", Format("{0:F2}", d.dpi));
    DrawItem("Screen Orientation", engine::ScreenOrientationName(d.orientation));
    DrawItem("Is Full Screen", T::Bool(d.fullScreen));
    DrawItem("Sleep Timeout", SleepTimeoutText(d.sleepTimeout));
    DrawItem("Cursor Visible", T::Bool(d.cursorVisible));
    DrawItem("Cursor Lock State", engine::CursorLockModeName(d.cursorLockState));
    DrawItem("Auto Landscape Left", T::Bool(d.autorotateToLandscapeLeft));
    DrawItem("Auto Landscape Right", T::Bool(d.autorotateToLandscapeRight));
    DrawItem("Auto Portrait", T::Bool(d.autorotateToPortrait));
    DrawItem("Auto Portrait Upside Down", T::Bool(d.autorotateToPortraitUpsideDown));
    DrawItem("Safe Area", T::Area(d.SafeArea()));
    std::vector<std::string> modes;
    for (const engine::Resolution& r : d.SupportedResolutions())
        modes.push_back(ResolutionText(r));
    DrawItem("Support Resolutions", T::List(modes));
    gui::EndVertical();
}

}  // namespace VAvivozozo

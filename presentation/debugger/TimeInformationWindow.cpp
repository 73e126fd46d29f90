/*
 * Draws the frame clock of the current player as one box of label and value rows. A single copy of
 * the clock is taken at the start of the draw, so the rows of one pass agree with each other. The
 * time scale row also carries a word from ScaleDescription.
 */
#include "presentation/debugger/TimeInformationWindow.h"

#include "engine/Player.h"
#include "engine/text/Format.h"
#include "engine/ui/ImGui.h"
#include "presentation/debugger/InformationText.h"

namespace VAvivozozo {

namespace gui = engine::imgui;
using T = InformationText;

namespace {

const char* ScaleDescription(float scale) {
    if (scale <= 0) return "Pause";
    if (scale < 1) return "Slower";
    if (scale > 1) return "Faster";
    return "Normal";
}

}  // namespace

void TimeInformationWindow::OnDrawScrollableWindow() {
    // The frame clock keeps no level-load time, fixed unscaled times, smoothed or particle frame times,
    // rendered frames or capture rate: those rows show Unavailable.
    engine::Player* player = engine::Player::Current();
    // Without a current player a default-constructed clock is shown, so the page keeps its full
    // set of rows.
    engine::Time time = player ? player->GetTime() : engine::Time{};
    gui::Label("<b>Time Information</b>");
    gui::BeginVertical("box");
    DrawItem("Time Scale",
             engine::text::Format("{0} [{1}]", T::Decimal(time.timeScale), ScaleDescription(time.timeScale)));
    DrawItem("Realtime Since Startup", T::Decimal(time.realtimeSinceStartup));
    DrawItem("Time Since Level Load", T::Unavailable);
    DrawItem("Time", T::Decimal(time.time));
    DrawItem("Fixed Time", T::Decimal(time.fixedTime));
    DrawItem("Unscaled Time", T::Decimal(time.unscaledTime));
    DrawItem("Fixed Unscaled Time", T::Unavailable);
    DrawItem("Delta Time", T::Decimal(time.deltaTime));
    DrawItem("Fixed Delta Time", T::Decimal(time.fixedDeltaTime));
    DrawItem("Unscaled Delta Time", T::Decimal(time.unscaledDeltaTime));
    DrawItem("Fixed Unscaled Delta Time", T::Unavailable);
    DrawItem("Smooth Delta Time", T::Unavailable);
    DrawItem("Maximum Delta Time", T::Decimal(time.maximumDeltaTime));
    DrawItem("Maximum Particle Delta Time", T::Unavailable);
    DrawItem("Frame Count", T::Int(static_cast<int64_t>(time.frameCount)));
    DrawItem("Rendered Frame Count", T::Unavailable);
    DrawItem("Capture Framerate", T::Unavailable);
    DrawItem("In Fixed Time Step", T::Bool(time.inFixedStep));
    gui::EndVertical();
}

}  // namespace VAvivozozo

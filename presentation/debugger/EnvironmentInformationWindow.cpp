/*
 * Draws a titled box of label and value rows about the application and the system it runs on.
 * Device facts supply most rows, while the current player supplies the frame rate and the playing
 * state. Values that are not already text pass through the InformationText helpers, and nothing is
 * kept between passes.
 */
#include "presentation/debugger/EnvironmentInformationWindow.h"

#include "engine/Player.h"
#include "engine/device/Device.h"
#include "engine/ui/ImGui.h"
#include "presentation/debugger/InformationText.h"

namespace VAvivozozo {

namespace gui = engine::imgui;
using T = InformationText;

void EnvironmentInformationWindow::OnDrawScrollableWindow() {
    const engine::DeviceFacts& d = engine::Device();
    // May be null, so both rows that use the player test it first.
    engine::Player* player = engine::Player::Current();
    gui::Label("<b>Environment Information</b>");
    gui::BeginVertical("box");
    DrawItem("Product Name:", d.productName);
    DrawItem("Company Name:", d.companyName);
    DrawItem("Game Identifier:", d.applicationIdentifier);
    DrawItem("Application Version:", d.version);
    DrawItem("Plinth Version:", d.engineVersion);
    DrawItem("Platform:", d.PlatformName());
    DrawItem("System Language:", d.systemLanguage);
    DrawItem("Cloud Project Id:", d.cloudProjectId);
    DrawItem("Build Guid:", d.buildGuid);
    // Without a player there is no frame rate to read, so the row falls back to the fixed text;
    // the conversion makes both branches a std::string.
    DrawItem("Target Frame Rate:",
             player ? T::Int(player->GetTime().targetFrameRate) : std::string(T::Unavailable));
    DrawItem("Internet Reachability:", engine::ReachabilityName(d.internetReachability));
    DrawItem("Background Loading Priority:", T::Unavailable);
    // The null test short-circuits, so a missing player reads as "False" here rather than as
    // unavailable.
    DrawItem("Is Playing:", T::Bool(player && player->Running()));
    DrawItem("Splash Screen Is Finished:", T::Unavailable);
    DrawItem("Run In Background:", T::Bool(d.runInBackground));
    DrawItem("Install Name:", d.installerName);
    DrawItem("Install Mode:", d.installMode);
    DrawItem("Sandbox Type:", d.sandboxType);
    DrawItem("Is Mobile Platform:", T::Bool(d.IsMobile()));
    DrawItem("Is Console Platform:", T::Bool(false));  // no platform of engine::PlatformKind is a console
    DrawItem("Is Editor:", T::Bool(d.IsEditor()));
    DrawItem("Is Focused:", T::Bool(d.isFocused));
    gui::EndVertical();
}

}  // namespace VAvivozozo

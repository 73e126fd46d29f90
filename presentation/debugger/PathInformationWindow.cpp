/*
 * Shows four path strings as rows, straight from the shared device facts. They are text already,
 * so the page does without InformationText, and an empty path gives an empty value.
 */
#include "presentation/debugger/PathInformationWindow.h"

#include "engine/device/Device.h"
#include "engine/ui/ImGui.h"

namespace VAvivozozo {

namespace gui = engine::imgui;

void PathInformationWindow::OnDrawScrollableWindow() {
    const engine::DeviceFacts& d = engine::Device();
    gui::Label("<b>Path Information</b>");
    gui::BeginVertical("box");
    DrawItem("Data Path:", d.dataPath);
    DrawItem("Persistent Data Path:", d.persistentDataPath);
    DrawItem("Streaming Assets Path:", d.streamingAssetsPath);
    DrawItem("Temporary Cache Path:", d.temporaryCachePath);
    gui::EndVertical();
}

}  // namespace VAvivozozo

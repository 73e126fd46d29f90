#include "presentation/debugger/WebPlayerInformationWindow.h"

#include "engine/ui/ImGui.h"
#include "presentation/debugger/InformationText.h"

namespace VAvivozozo {

namespace gui = engine::imgui;
using T = InformationText;

void WebPlayerInformationWindow::OnDrawScrollableWindow() {
    // The host is never loaded from a web page: it has no address and streams nothing.
    gui::Label("<b>Web Player Information</b>");
    gui::BeginVertical("box");
    DrawItem("Absolute URL:", T::Unavailable);
    DrawItem("Streamed Bytes:", T::Unavailable);
    gui::EndVertical();
}

}  // namespace VAvivozozo

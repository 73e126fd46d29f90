#pragma once
// VAvivozozo::InputLocationInformationWindow: the debug console's page of the location service, with buttons
// that start and stop it, and its last location, read afresh from the platform in every pass (rows and their
// texts in presentation/debugger/InformationText.h; a fact the platform does not keep shows "Unavailable").
// Main thread only.
#include "presentation/debugger/ScrollableDebuggerWindowBase.h"

namespace VAvivozozo {

class InputLocationInformationWindow : public ScrollableDebuggerWindowBase {
protected:
    void OnDrawScrollableWindow() override;
};

}  // namespace VAvivozozo

#pragma once
// VAvivozozo::SystemInformationWindow: the debug console's page of the device and its system: identifiers,
// model, processor, memory, operating system, battery and the hardware it has, read afresh from the platform
// in every pass (rows and their texts in presentation/debugger/InformationText.h; a fact the platform does
// not keep shows "Unavailable"). Main thread only.
#include "presentation/debugger/ScrollableDebuggerWindowBase.h"

namespace VAvivozozo {

class SystemInformationWindow : public ScrollableDebuggerWindowBase {
protected:
    void OnDrawScrollableWindow() override;
};

}  // namespace VAvivozozo

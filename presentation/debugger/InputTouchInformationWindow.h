#pragma once
// VAvivozozo::InputTouchInformationWindow: the debug console's page of touch input: what the device supports
// and the touches of this frame, read afresh from the platform in every pass (rows and their texts in
// presentation/debugger/InformationText.h; a fact the platform does not keep shows "Unavailable"). Main
// thread only.
#include "presentation/debugger/ScrollableDebuggerWindowBase.h"

namespace VAvivozozo {

class InputTouchInformationWindow : public ScrollableDebuggerWindowBase {
protected:
    void OnDrawScrollableWindow() override;
};

}  // namespace VAvivozozo

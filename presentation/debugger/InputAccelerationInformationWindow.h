#pragma once
// VAvivozozo::InputAccelerationInformationWindow: the debug console's page of the acceleration and its
// readings of this frame, read afresh from the platform in every pass (rows and their texts in
// presentation/debugger/InformationText.h; a fact the platform does not keep shows "Unavailable"). Main
// thread only.
#include "presentation/debugger/ScrollableDebuggerWindowBase.h"

namespace VAvivozozo {

class InputAccelerationInformationWindow : public ScrollableDebuggerWindowBase {
protected:
    void OnDrawScrollableWindow() override;
};

}  // namespace VAvivozozo

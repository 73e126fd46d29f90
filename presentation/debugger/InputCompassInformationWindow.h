#pragma once
// VAvivozozo::InputCompassInformationWindow: the debug console's page of the compass, with buttons that
// switch it on and off, and its readings, read afresh from the platform in every pass (rows and their texts
// in presentation/debugger/InformationText.h; a fact the platform does not keep shows "Unavailable"). Main
// thread only.
#include "presentation/debugger/ScrollableDebuggerWindowBase.h"

namespace VAvivozozo {

class InputCompassInformationWindow : public ScrollableDebuggerWindowBase {
protected:
    void OnDrawScrollableWindow() override;
};

}  // namespace VAvivozozo

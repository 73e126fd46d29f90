#pragma once
// VAvivozozo::ScreenInformationWindow: the debug console's page of the screen: resolution, size in pixels,
// inches and centimetres, DPI, orientation, sleep timeout, cursor, auto-rotation, safe area and the supported
// resolutions, read afresh from the platform in every pass (rows and their texts in
// presentation/debugger/InformationText.h; a fact the platform does not keep shows "Unavailable"). Main
// thread only.
#include "presentation/debugger/ScrollableDebuggerWindowBase.h"

namespace VAvivozozo {

class ScreenInformationWindow : public ScrollableDebuggerWindowBase {
protected:
    void OnDrawScrollableWindow() override;
};

}  // namespace VAvivozozo

#pragma once
// VAvivozozo::GraphicsInformationWindow: the debug console's page of the graphics device: identity, memory,
// shader level, texture limits and what it supports, read afresh from the platform in every pass (rows and
// their texts in presentation/debugger/InformationText.h; a fact the platform does not keep shows
// "Unavailable"). Main thread only.
#include "presentation/debugger/ScrollableDebuggerWindowBase.h"

namespace VAvivozozo {

class GraphicsInformationWindow : public ScrollableDebuggerWindowBase {
protected:
    void OnDrawScrollableWindow() override;
};

}  // namespace VAvivozozo

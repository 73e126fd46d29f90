#pragma once
// VAvivozozo::SceneInformationWindow: the debug console's page of the scenes: how many are loaded and built,
// and the active scene, read afresh from the platform in every pass (rows and their texts in
// presentation/debugger/InformationText.h; a fact the platform does not keep shows "Unavailable"). Main
// thread only.
#include "presentation/debugger/ScrollableDebuggerWindowBase.h"

namespace VAvivozozo {

class SceneInformationWindow : public ScrollableDebuggerWindowBase {
protected:
    void OnDrawScrollableWindow() override;
};

}  // namespace VAvivozozo

#pragma once
// VAvivozozo::EnvironmentInformationWindow: the debug console's page of the application and its environment:
// names, versions, platform, language, frame rate, reachability, install data and the kind of platform, read
// afresh from the platform in every pass (rows and their texts in presentation/debugger/InformationText.h; a
// fact the platform does not keep shows "Unavailable"). Main thread only.
#include "presentation/debugger/ScrollableDebuggerWindowBase.h"

namespace VAvivozozo {

class EnvironmentInformationWindow : public ScrollableDebuggerWindowBase {
protected:
    void OnDrawScrollableWindow() override;
};

}  // namespace VAvivozozo

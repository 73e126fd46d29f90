#pragma once
// VAvivozozo::WebPlayerInformationWindow: the debug console's page of the web host the application was loaded
// from, read afresh from the platform in every pass (rows and their texts in
// presentation/debugger/InformationText.h; a fact the platform does not keep shows "Unavailable"). Main
// thread only.
#include "presentation/debugger/ScrollableDebuggerWindowBase.h"

namespace VAvivozozo {

class WebPlayerInformationWindow : public ScrollableDebuggerWindowBase {
protected:
    void OnDrawScrollableWindow() override;
};

}  // namespace VAvivozozo

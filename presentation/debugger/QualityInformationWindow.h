#pragma once
// VAvivozozo::QualityInformationWindow: the debug console's page of the quality settings, where the quality
// level can be changed, read afresh from the platform in every pass (rows and their texts in
// presentation/debugger/InformationText.h; a fact the platform does not keep shows "Unavailable"). Main
// thread only.
#include "presentation/debugger/ScrollableDebuggerWindowBase.h"

namespace VAvivozozo {

class QualityInformationWindow : public ScrollableDebuggerWindowBase {
public:
    bool ApplyExpensiveChanges() const { return m_ApplyExpensiveChanges; }

protected:
    void OnDrawScrollableWindow() override;

private:
    bool m_ApplyExpensiveChanges = false;
};

}  // namespace VAvivozozo

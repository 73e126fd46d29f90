#pragma once
// VAvivozozo::ProfilerInformationWindow: the debug console's page of memory: the profiler's state, the Lua
// heap and the process's heap, read afresh from the platform in every pass (rows and their texts in
// presentation/debugger/InformationText.h; a fact the platform does not keep shows "Unavailable"). Main
// thread only.
#include <cstdint>
#include <string>

#include "presentation/debugger/ScrollableDebuggerWindowBase.h"

namespace VAvivozozo {

class ProfilerInformationWindow : public ScrollableDebuggerWindowBase {
public:
    static constexpr int64_t MBSize = 1048576;
    // bytes / MBSize with three decimals, and " MB": 1048576 is "1.000 MB".
    static std::string SizeText(int64_t bytes);

protected:
    void OnDrawScrollableWindow() override;
};

}  // namespace VAvivozozo

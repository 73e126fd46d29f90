#include "presentation/debugger/ProfilerInformationWindow.h"

#include "boot/luahost/LuaClient.h"
#include "engine/device/ProcessHeap.h"
#include "engine/text/Format.h"
#include "engine/ui/ImGui.h"
#include "lua/Lua.h"
#include "presentation/debugger/InformationText.h"

namespace VAvivozozo {

namespace gui = engine::imgui;
using T = InformationText;

std::string ProfilerInformationWindow::SizeText(int64_t bytes) {
    return engine::text::Format("{0:F3} MB", static_cast<double>(bytes) / static_cast<double>(MBSize));
}

void ProfilerInformationWindow::OnDrawScrollableWindow() {
    // There is no profiler: it is neither supported nor recording. The managed-code runtime of the rows'
    // origin is the game's Lua VM here (the Lua host's main state; Unavailable before it exists), and the
    // heap rows are the C library's allocator; it has no temporary allocator.
    lua::State* lua = LuaClient::GetMainState();
    engine::ProcessHeap heap = engine::ReadProcessHeap();
    gui::Label("<b>Profiler Information</b>");
    gui::BeginVertical("box");
    DrawItem("Supported:", T::Bool(false));
    DrawItem("Enabled:", T::Bool(false));
    DrawItem("Enable Binary Log:", "False");
    DrawItem("Lua Used Size:",
             lua ? SizeText(static_cast<int64_t>(lua->UsedSize())) : std::string(T::Unavailable));
    DrawItem("Lua Heap Size:",
             lua ? SizeText(static_cast<int64_t>(lua->HeapSize())) : std::string(T::Unavailable));
    DrawItem("Used Heap Size:", SizeText(heap.allocated));
    DrawItem("Total Allocated Memory:", SizeText(heap.allocated));
    DrawItem("Total Reserved Memory:", SizeText(heap.reserved));
    DrawItem("Total Unused Reserved Memory:", SizeText(heap.unusedReserved));
    DrawItem("Temp Allocator Size:", T::Unavailable);
    gui::EndVertical();
}

}  // namespace VAvivozozo

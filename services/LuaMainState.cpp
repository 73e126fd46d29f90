/*
 * Keeps one replaceable function in a function-local static and calls it afresh on each Get.
 */
#include "services/LuaMainState.h"

#include <utility>

namespace {
LuaMainState::Source& Slot() {
    static LuaMainState::Source source;
    return source;
}
}  // namespace

void LuaMainState::SetSource(Source source) {
    Slot() = std::move(source);
}

lua::State* LuaMainState::Get() {
    return Slot() ? Slot()() : nullptr;
}

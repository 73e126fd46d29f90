#pragma once
// What the Lua scripts see of the language tables: the static class VAvivozozo.LanguageMgr with its
// Lua-facing members (docs/architecture.md, "Language tables in Lua"). The engine's types must be bound first
// (lua::BindEngine): sprites and items cross as engine objects. Binding again into the same state does
// nothing.
#include "lua/Lua.h"

namespace VAvivozozo {

void BindLanguage(lua::State& state);

}  // namespace VAvivozozo

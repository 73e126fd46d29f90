#pragma once
// The engine's types as the scripts see them (docs/engine.md, "Engine types in Lua"): scene objects and their
// transforms, components, frame time, asynchronous operations, the asset kinds the host hands to the scripts,
// value records and device facts, under the dotted names "engine.GameObject", "engine.Transform", ...
//
//   lua::State state;
//   lua::BindEngine(state);   // before any subsystem binds a class derived from an engine type
//
// Binding again into the same state does nothing. Main thread only.
#include "lua/Lua.h"

namespace lua {

void BindEngine(State& state);

}  // namespace lua

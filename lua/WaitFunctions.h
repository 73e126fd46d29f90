#pragma once
// The wait helpers for Lua coroutines ("WaitForSeconds", "WaitForFixedUpdate", "WaitForEndOfFrame", "Yield",
// "WrapLuaCoroutine", "StopCoroutine"), run over engine routines on a runner component. Their meaning is in
// lua/scripts/Wait.lua and docs/engine.md ("The Lua binding layer").
namespace engine {
class Component;
}

namespace lua {

class State;

// Registers the helpers as Lua globals; the routines that resume the coroutines run on `runner` (a wait on a
// runner that is destroyed or inactive is a Lua error). Once per state.
void RegisterWaitFunctions(State& state, engine::Component& runner);

}  // namespace lua

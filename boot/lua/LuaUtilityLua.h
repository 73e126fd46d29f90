#pragma once
// VAvivozozo.LuaUtility in Lua: the helpers' 52 members as static functions of the class table (outputs as
// extra results after the return value). Overloads are told apart by the Lua kind of the argument that
// differs: a transform or a vector table (Distance, RandomNavMeshPosition), a name or a hash
// (AnimatorContainsParameter). A nil or destroyed object argument is a Lua error naming the argument.
//
// The engine's types must be bound first (lua::BindEngine). Binding again into the same state does nothing.
// Main thread only.
#include "lua/Lua.h"

namespace VAvivozozo {

void BindLuaHelpers(lua::State& state);

}  // namespace VAvivozozo

#pragma once
// What the Lua scripts see of the asset-bundle resource manager: VAvivozozo.ResourceMgr (reached through its
// singleton's Instance) with every Lua-facing member, and the opaque handle type VAvivozozo.ABResource that
// GetOrCreateDependencies answers. docs/architecture.md, "The resource manager in Lua", lists the surface.
#include "lua/Lua.h"

namespace VAvivozozo {

// Binds the resource manager's classes into the state. Objects cross as engine objects: the state must have
// engine.Object (and the engine's scene and asset types it hands out) bound for the scripts to receive them.
void BindResources(lua::State& state);

}  // namespace VAvivozozo

#pragma once
// What the Lua scripts see of the platform services:
//
//   KVPublic.GamePlatform.BigDataBase   GetChanelID() (the channel id of the package, "" when it has none),
//                                       sChannelIDPath (read and write: the packaged file GetChanelID reads)
//   KVPublic.Permission.*               runtime permissions (services/lua/PermissionLua.h)
//
// The network checker, the packaged-asset stream and the device bridge have no Lua-facing members.
// InstallServices registers this list as the binding entry "services". Binding again into the same state
// completes nothing new. Main thread only.
#include "lua/Lua.h"

void BindServices(lua::State& state);

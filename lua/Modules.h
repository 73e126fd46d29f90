#pragma once
// The C modules the scripts use ("cjson", "cjson.safe", "lpeg", "socket.core", "mime.core", "struct", "pb").
// lua::State calls OpenModules once, right after it opened the standard libraries and its own, so that every
// module is registered (opened, or preloaded for the first require) before any script runs.
struct lua_State;

namespace lua {

void OpenModules(lua_State* L);

}  // namespace lua

#pragma once
// The C modules linked into the host: "cjson" and "cjson.safe" (lua-cjson), "lpeg", "socket.core" and
// "mime.core" (LuaSocket's cores), all from Debian's Lua 5.1 builds, and our own "struct" and "pb".
#include <lua.hpp>

#include <span>

namespace lua {

struct Module {
    const char* name;  // the name scripts require
    lua_CFunction open;
};

// Every C module with its entry point, in the order the host opens them: "pb", "struct", "lpeg",
// "socket.core", "mime.core", "cjson", "cjson.safe".
std::span<const Module> Modules();

// Registers every module of Modules() in package.preload, so that `require "cjson"` and the others run the
// entry point on first use. Needs the package library to be open (an engine::InvalidOperation otherwise).
void OpenModules(lua_State* L);

// Entry points of our own modules (the others are the libraries' luaopen_* functions). Each returns the
// module table; "pb" keeps its descriptor pool per Lua state.
int OpenStruct(lua_State* L);
int OpenPb(lua_State* L);

}  // namespace lua

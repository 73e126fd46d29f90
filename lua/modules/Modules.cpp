/*
 * Registers the open functions of the C modules in a Lua state, so that require finds them there
 * without searching for files. The package library must be open before OpenModules runs.
 * Registering a module does not open it; that happens when a script first requires it.
 */
#include "lua/Modules.h"

#include "engine/Errors.h"

// Entry points of the Debian archives (C linkage, Lua 5.1 C API).
extern "C" {
int luaopen_cjson(lua_State* L);
int luaopen_cjson_safe(lua_State* L);
int luaopen_lpeg(lua_State* L);
int luaopen_socket_core(lua_State* L);
int luaopen_mime_core(lua_State* L);
}

namespace lua {

namespace {

constexpr Module kModules[] = {
    {"pb", OpenPb},
    {"struct", OpenStruct},
    {"lpeg", luaopen_lpeg},
    {"socket.core", luaopen_socket_core},
    {"mime.core", luaopen_mime_core},
    {"cjson", luaopen_cjson},
    {"cjson.safe", luaopen_cjson_safe},
};

}  // namespace

std::span<const Module> Modules() {
    return kModules;
}

void OpenModules(lua_State* L) {
    lua_getglobal(L, "package");
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        throw engine::InvalidOperation("OpenModules: the package library is not open");
    }
    lua_getfield(L, -1, "preload");
    if (!lua_istable(L, -1)) {
        // Both package and the wrong preload value are popped, so the caller's stack is unchanged.
        lua_pop(L, 2);
        throw engine::InvalidOperation("OpenModules: package.preload is not a table");
    }
    for (const Module& m : kModules) {
        lua_pushcfunction(L, m.open);
        lua_setfield(L, -2, m.name);
    }
    lua_pop(L, 2);
}

}  // namespace lua

#pragma once
// A Lua state with the standard libraries and the C modules registered, for the module tests. Chunks run
// protected; Run gives the first result as text, Error the error text of a chunk that must fail.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>
#include <string_view>

#include "lua/Modules.h"

namespace lua::testing {

class ModuleState {
public:
    ModuleState() : L(luaL_newstate()) {
        luaL_openlibs(L);
        OpenModules(L);
        Run(R"(
            function hex(s)
              return (s:gsub(".", function(c) return string.format("%02x", c:byte()) end))
            end
            function unhex(h)
              return (h:gsub("%s", ""):gsub("..", function(x) return string.char(tonumber(x, 16)) end))
            end)");
    }
    ~ModuleState() { lua_close(L); }
    ModuleState(const ModuleState&) = delete;
    ModuleState& operator=(const ModuleState&) = delete;

    // Runs the chunk; its first result as text ("nil", "true", "false" for those), or "" and a test failure
    // when it raises.
    std::string Run(std::string_view chunk) {
        std::string error;
        std::string result;
        if (!Call(chunk, &result, &error)) ADD_FAILURE() << "Lua error: " << error << "\nin: " << chunk;
        return result;
    }

    // Runs a chunk that must raise; gives the error text.
    std::string Error(std::string_view chunk) {
        std::string error;
        std::string result;
        if (Call(chunk, &result, &error))
            ADD_FAILURE() << "no error from: " << chunk << " (gave " << result << ")";
        return error;
    }

    void SetString(const char* name, std::string_view bytes) {
        lua_pushlstring(L, bytes.data(), bytes.size());
        lua_setglobal(L, name);
    }

    lua_State* const L;

private:
    bool Call(std::string_view chunk, std::string* result, std::string* error) {
        int top = lua_gettop(L);
        bool ok = luaL_loadbuffer(L, chunk.data(), chunk.size(), "=test") == 0 && lua_pcall(L, 0, 1, 0) == 0;
        size_t n = 0;
        const char* s = nullptr;
        switch (lua_type(L, -1)) {
            case LUA_TSTRING:
            case LUA_TNUMBER:
                s = lua_tolstring(L, -1, &n);
                *(ok ? result : error) = std::string(s, n);
                break;
            case LUA_TBOOLEAN:
                *(ok ? result : error) = lua_toboolean(L, -1) ? "true" : "false";
                break;
            case LUA_TNIL:
                *(ok ? result : error) = "nil";
                break;
            default:
                *(ok ? result : error) = lua_typename(L, lua_type(L, -1));
                break;
        }
        lua_settop(L, top);
        return ok;
    }
};

}  // namespace lua::testing

#pragma once
// The C boundary of our own C modules. A module function is written as a plain C++ function that reports
// failures by throwing; Entry<F> is the lua_CFunction Lua calls. It runs F inside a try block, and when a C++
// exception escapes, pushes its text and raises the Lua error only after every C++ object of F is gone, so a
// longjmp never passes live C++ frames and no C++ exception reaches Lua.
//
// LuaJIT on x64 raises its own errors as foreign exceptions that C++ can see. One raised inside F (an out of
// memory error, say) is not ours to handle: it is rethrown and continues as the Lua error it is.
#include <lua.hpp>

#include <exception>

namespace lua::modules {

using Body = int (*)(lua_State* L);

// Returns F's result count, or -1 with the error text pushed.
inline int RunGuarded(lua_State* L, Body body) {
    try {
        return body(L);
    } catch (const std::exception& e) {
        lua_settop(L, 0);  // room for the message, whatever F left on the stack
        lua_pushstring(L, e.what());
    } catch (...) {
        if (!std::current_exception()) throw;  // a Lua error unwinding through us
        lua_settop(L, 0);
        lua_pushliteral(L, "unexpected C++ exception");
    }
    return -1;
}

template <Body F>
int Entry(lua_State* L) {
    int results = RunGuarded(L, F);
    if (results < 0) return lua_error(L);
    return results;
}

// Names the Lua type of the value at idx ("no value" when idx is past the top), for argument errors.
inline const char* TypeNameAt(lua_State* L, int idx) {
    return lua_type(L, idx) == LUA_TNONE ? "no value" : lua_typename(L, lua_type(L, idx));
}

}  // namespace lua::modules

#pragma once
// A callback field of a component (onComplete, onClick, onPlayFinish, ...) as Lua sets and reads it. A
// function set from Lua is kept in a named type, so that reading the field gives back the Lua function itself
// rather than a host wrapper of it; a Lua error inside it is logged by the call.
#include <functional>
#include <utility>

#include "lua/Lua.h"

struct LuaAction {
    lua::Function fn;
    void operator()() const {
        lua::Function call = fn;
        call.Call();
    }
};

// The value of a callback field as Lua reads it.
struct ActionView {
    const std::function<void()>* action;
};

// Sets a callback field from Lua: nil clears it.
inline void SetAction(std::function<void()>& action, lua::Function fn) {
    if (fn.Empty())
        action = nullptr;
    else
        action = LuaAction{std::move(fn)};
}

namespace lua {

template <>
struct Value<ActionView> {
    using LuaType = std::function<void()>;
    static void Push(lua_State* L, const ActionView& v) {
        if (const auto* fromLua = v.action->target<LuaAction>())
            fromLua->fn.PushTo(L);
        else
            Value<std::function<void()>>::Push(L, *v.action);
    }
};

}  // namespace lua

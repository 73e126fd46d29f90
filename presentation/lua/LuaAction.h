#pragma once
// A callback field of a component (onComplete, onClick, onPlayFinish, the timeline's callbacks, ...) as Lua
// sets and reads it. A function set from Lua is kept in a named type, so that reading the field gives back
// the Lua function itself rather than a host wrapper of it; a Lua error inside it is logged by the call.
#include <functional>
#include <utility>

#include "lua/Lua.h"

template <class... A>
struct LuaCallback {
    lua::Function fn;
    void operator()(A... args) const {
        lua::Function call = fn;
        call.Call(args...);
    }
};
using LuaAction = LuaCallback<>;

// The value of a callback field as Lua reads it.
template <class... A>
struct CallbackView {
    const std::function<void(A...)>* callback;
};
using ActionView = CallbackView<>;

// Sets a callback field from Lua: nil clears it.
template <class... A>
void SetCallback(std::function<void(A...)>& callback, lua::Function fn) {
    if (fn.Empty())
        callback = nullptr;
    else
        callback = LuaCallback<A...>{std::move(fn)};
}
inline void SetAction(std::function<void()>& action, lua::Function fn) {
    SetCallback(action, std::move(fn));
}

namespace lua {

template <class... A>
struct Value<CallbackView<A...>> {
    using LuaType = std::function<void(A...)>;
    static void Push(lua_State* L, const CallbackView<A...>& v) {
        if (const auto* fromLua = v.callback->template target<LuaCallback<A...>>())
            fromLua->fn.PushTo(L);
        else
            Value<std::function<void(A...)>>::Push(L, *v.callback);
    }
};

}  // namespace lua

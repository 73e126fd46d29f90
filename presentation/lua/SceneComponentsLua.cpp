#include "presentation/lua/SceneComponentsLua.h"

#include <functional>
#include <utility>

#include "lua/EngineLua.h"
#include "lua/Lua.h"
#include "presentation/components/PlayVideo.h"

namespace {

// A Lua function stored in a component's callback. A named type, so that reading the field gives back the
// Lua function itself rather than a host wrapper of it.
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

}  // namespace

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

namespace {

// Writes a callback field from Lua: nil clears it.
void SetAction(std::function<void()>& field, lua::Function fn) {
    if (fn.Empty())
        field = nullptr;
    else
        field = LuaAction{std::move(fn)};
}

}  // namespace

void BindSceneComponents(lua::State& state) {
    lua::BindEngine(state);

    lua::Class<PlayVideo, engine::Component>(state, "PlayVideo")
        .Property(
            "onPlayFinish", [](PlayVideo& v) { return ActionView{&v.onPlayFinish}; },
            [](PlayVideo& v, lua::Function fn) { SetAction(v.onPlayFinish, std::move(fn)); })
        .Property(
            "onFadeOutFinish", [](PlayVideo& v) { return ActionView{&v.onFadeOutFinish}; },
            [](PlayVideo& v, lua::Function fn) { SetAction(v.onFadeOutFinish, std::move(fn)); });
}

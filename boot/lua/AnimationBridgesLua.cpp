/*
 * Registers three animation components with a Lua state and carries the onEventNotify callback in
 * both directions. The setter wraps a script's function in LuaEventNotify and stores it as the
 * helper's handler. The getter returns an EventNotifyView, whose Push looks for that wrapper in
 * the handler and hands back the function inside.
 */
#include "boot/lua/AnimationBridgesLua.h"

#include <string>
#include <utility>

#include "boot/luahost/LoadingAniController.h"
#include "boot/luahost/LuaRoleAnimationEvent.h"
#include "boot/luahost/LuaUIAnimationHelper.h"
#include "lua/EngineLua.h"

namespace VAvivozozo {
namespace {

// A Lua function stored as the helper's callback. Kept as a named type so that reading the field gives back
// the Lua function itself rather than a host wrapper of it.
struct LuaEventNotify {
    lua::Function fn;
    void operator()(const std::string& clipName, const std::string& kind) const {
        // The call runs on a local copy, so a script that replaces onEventNotify from within its
        // own callback does not destroy the function being called.
        lua::Function call = fn;
        call.Call(clipName, kind);
    }
};

// The value of the field onEventNotify as Lua reads it.
struct EventNotifyView {
    // Points at the helper's own field, so the view is valid only while the helper lives; it is
    // made just to be pushed.
    const LuaUIAnimationHelper::EventNotifyHandler* handler;
};

}  // namespace
}  // namespace VAvivozozo

namespace lua {

template <>
struct Value<VAvivozozo::EventNotifyView> {
    using LuaType = VAvivozozo::LuaUIAnimationHelper::EventNotifyHandler;
    // target() gives null unless the handler holds exactly a LuaEventNotify, so a handler set from
    // C++, or an empty one, takes the ordinary push.
    static void Push(lua_State* L, const VAvivozozo::EventNotifyView& v) {
        if (const auto* fromLua = v.handler->target<VAvivozozo::LuaEventNotify>())
            fromLua->fn.PushTo(L);
        else
            Value<VAvivozozo::LuaUIAnimationHelper::EventNotifyHandler>::Push(L, *v.handler);
    }
};

}  // namespace lua

namespace VAvivozozo {

void BindAnimationBridges(lua::State& state) {
    // The class registered first stands for all three, so it must stay among those bound here.
    if (state.FindClass(lua::detail::TypeId<LuaUIAnimationHelper>())) return;
    // Has to come before the registrations, which name engine::Component as their base.
    lua::BindEngine(state);

    using H = LuaUIAnimationHelper;
    lua::Class<H, engine::Component>(state, "VAvivozozo.LuaUIAnimationHelper")
        .Function<&H::OverrideAnimation>("OverrideAnimation")
        .Function<&H::SetAnimationEvent>("SetAnimationEvent")
        .Function<&H::Play>("Play")
        .Function<&H::RePlay>("RePlay")
        .Function<&H::EventNotify>("EventNotify")
        .Property(
            "onEventNotify", [](H& h) { return EventNotifyView{&h.onEventNotify}; },
            [](H& h, lua::Function fn) {
                // An empty function clears the handler, so the field does not end up holding a
                // wrapper with nothing to call.
                if (fn.Empty())
                    h.onEventNotify = nullptr;
                else
                    h.onEventNotify = LuaEventNotify{std::move(fn)};
            })
        .Field("lazy", &H::lazy);

    using C = LoadingAniController;
    lua::Class<C, engine::Component>(state, "LoadingAniController")
        .Function<&C::OnTipShow>("OnTipShow")
        .Function<&C::OnStartBoomStar>("OnStartBoomStar")
        .Function<&C::OnAnimStop>("OnAnimStop")
        .Function<&C::OnFinish>("OnFinish")
        .Function<&C::AddListener>("AddListener")
        .Function<&C::Stop>("Stop")
        .Function<&C::Run>("Run");

    using R = LuaRoleAnimationEvent;
    lua::Class<R, engine::Component>(state, "VAvivozozo.LuaRoleAnimationEvent")
        .Function<&R::SetLuaTable>("SetLuaTable")
        .Function<&R::PlaySound>("PlaySound");
}

}  // namespace VAvivozozo

// The presentation components' hot paths, each against baselines in the same run:
// - the UI event listener: one drag event raised to a Lua handler through the listener and the binding (the
//   path of every frame of a gesture), against a bare lua_call of the same Lua function with the same two
//   arguments, and against the listener raising to a C++ handler.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/ui/EventSystem.h"
#include "lua/Lua.h"
#include "presentation/components/EventTriggerListener.h"
#include "presentation/lua/ComponentsLua.h"

namespace {

using engine::ui::PointerEventData;

struct World {
    engine::Player player;
    std::unique_ptr<lua::State> state;
    engine::GameObject* widget = nullptr;
    EventTriggerListener* listener = nullptr;
    World() {
        player.Boot();
        widget = engine::GameObject::Create("Widget");
        listener = EventTriggerListener::Get(widget);
        state = std::make_unique<lua::State>();
        BindComponents(*state);
        state->DoString("n = 0; function OnDrag(go, e) n = n + 1 end", "bench");
    }
};

void BM_ListenerToLuaHandler(benchmark::State& st) {
    World w;
    w.state->SetGlobal("Widget", w.widget);
    w.state->DoString("local l = EventTriggerListener.Get(Widget); l.onDrag = l.onDrag + OnDrag", "bench");
    PointerEventData e;
    for (auto _ : st) w.listener->OnDrag(&e);
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_ListenerToLuaHandler);

// The same Lua function called with the C API: the function from a reference, the scene object and the record
// as host objects, one lua_call.
void BM_BareLuaCall(benchmark::State& st) {
    World w;
    lua_State* L = w.state->L();
    lua_getglobal(L, "OnDrag");
    int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    PointerEventData e;
    for (auto _ : st) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        lua::Push(L, w.widget);
        lua::Push(L, &e);
        lua_call(L, 2, 0);
    }
    luaL_unref(L, LUA_REGISTRYINDEX, ref);
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_BareLuaCall);

void BM_ListenerToCppHandler(benchmark::State& st) {
    World w;
    int n = 0;
    w.listener->onDrag.Add(
        EventTriggerListener::PointerEventDelegate([&n](engine::GameObject*, PointerEventData*) { ++n; }));
    PointerEventData e;
    for (auto _ : st) w.listener->OnDrag(&e);
    benchmark::DoNotOptimize(n);
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_ListenerToCppHandler);

}  // namespace

BENCHMARK_MAIN();

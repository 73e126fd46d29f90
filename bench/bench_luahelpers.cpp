// The Lua helpers' transform shortcuts, which scripts call many times a frame, against the floor of one
// Lua-to-C transition in the same run:
// - baseline: a bare registered lua_CFunction taking the same four arguments (an object and three numbers)
// and
//   doing nothing;
// - VAvivozozo.LuaUtility.SetGameObjectPositionByFloat(go, x, y, z): the binding's checks, the object look-up
//   and a world-position write;
// - the same through SetGameObjectPosition(go, {x, y, z}) (a vector table built and read per call), and
//   TransformMoveForward(t, speed).
// Items are calls; each iteration runs a Lua loop of 1000 calls.
#include <benchmark/benchmark.h>

#include "bench/RatioReporter.h"
#include "boot/lua/LuaUtilityLua.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "lua/EngineLua.h"
#include "lua/Lua.h"

namespace {

constexpr int kCalls = 1000;

int DoNothing(lua_State*) {
    return 0;
}

class Fixture {
public:
    Fixture() {
        player.Boot();
        engine::GameObject* parent = engine::GameObject::Create("Board");
        parent->GetTransform().Position({1, 2, 3});
        engine::GameObject* cell = engine::GameObject::Create("Cell", parent);
        lua::BindEngine(state);
        VAvivozozo::BindLuaHelpers(state);
        lua_State* L = state.L();
        lua_pushcfunction(L, &DoNothing);
        lua_setglobal(L, "RawNothing");
        state.SetGlobal("cell", cell);
        state.DoString(R"(
            local U = VAvivozozo.LuaUtility
            local t = cell.transform
            function Raw() for i = 1, 1000 do RawNothing(cell, i, 2, 3) end end
            function ByFloat() for i = 1, 1000 do U.SetGameObjectPositionByFloat(cell, i, 2, 3) end end
            function ByVector()
                for i = 1, 1000 do U.SetGameObjectPosition(cell, {x = i, y = 2, z = 3}) end
            end
            function MoveForward() for i = 1, 1000 do U.TransformMoveForward(t, 0.01) end end
        )",
                       "bench");
    }
    void Run(benchmark::State& bm, const char* loop) {
        lua::Function f = state.GetFunction(loop);
        for (auto _ : bm)
            if (!f.Call()) bm.SkipWithError("the Lua loop failed");
        bm.SetItemsProcessed(bm.iterations() * kCalls);
    }

    engine::Player player;
    lua::ScriptReader reader;
    lua::State state{reader};
};

void BM_BareCFunctionDoingNothing(benchmark::State& bm) {
    Fixture f;
    f.Run(bm, "Raw");
}
BENCHMARK(BM_BareCFunctionDoingNothing);

void BM_SetGameObjectPositionByFloat(benchmark::State& bm) {
    Fixture f;
    f.Run(bm, "ByFloat");
}
BENCHMARK(BM_SetGameObjectPositionByFloat);

void BM_SetGameObjectPositionVector(benchmark::State& bm) {
    Fixture f;
    f.Run(bm, "ByVector");
}
BENCHMARK(BM_SetGameObjectPositionVector);

void BM_TransformMoveForward(benchmark::State& bm) {
    Fixture f;
    f.Run(bm, "MoveForward");
}
BENCHMARK(BM_TransformMoveForward);

}  // namespace

int main(int argc, char** argv) {
    return bench::Run(argc, argv,
                      {{"BM_SetGameObjectPositionByFloat", "BM_BareCFunctionDoingNothing"},
                       {"BM_SetGameObjectPositionVector", "BM_BareCFunctionDoingNothing"},
                       {"BM_TransformMoveForward", "BM_BareCFunctionDoingNothing"}});
}

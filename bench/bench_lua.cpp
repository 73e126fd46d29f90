// The binding layer against plain LuaJIT C API code doing the same work in the same run:
// - a bound call from Lua (a static function, and an instance method bound from a member function pointer in
//   both forms) against a raw lua_CFunction doing the same work (goal: within 1.3x);
// - "UpdateBeat" with 100 handlers raised by the looper each frame against a component whose frame is a raw
//   lua_pcall loop over the same handlers (goal: within 1.2x).
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/RatioReporter.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "lua/Looper.h"
#include "lua/Lua.h"

namespace {

constexpr int kCalls = 1000;
constexpr int kHandlers = 100;

struct Counter {
    double total = 0;
    double Add(double a, double b) {
        total += b;
        return a + b;
    }
};

int RawAdd(lua_State* L) {
    double a = luaL_checknumber(L, 1);
    double b = luaL_checknumber(L, 2);
    lua_pushnumber(L, a + b);
    return 1;
}

int RawMethod(lua_State* L) {
    auto* c = static_cast<Counter*>(luaL_checkudata(L, 1, "RawCounter"));
    double a = luaL_checknumber(L, 2);
    double b = luaL_checknumber(L, 3);
    lua_pushnumber(L, c->Add(a, b));
    return 1;
}

// Runs the Lua function `loop` (which makes kCalls calls) once per iteration.
void RunLoop(benchmark::State& bm, lua::State& state, const char* loop) {
    lua::Function f = state.GetFunction(loop);
    for (auto _ : bm) {
        if (!f.Call()) bm.SkipWithError("the Lua loop failed");
    }
    bm.SetItemsProcessed(bm.iterations() * kCalls);
}

class CallFixture {
public:
    CallFixture() {
        lua::Class<Counter>(state, "Bound.Counter")
            .Constructor<>()
            .Static("Add", [](double a, double b) { return a + b; })
            .Function("AddTo", &Counter::Add)
            .Function<&Counter::Add>("AddToFast");
        // The raw function sits as deep as the bound one (Raw.Counter.Add beside Bound.Counter.Add), so both
        // loops pay the same table look-ups and the ratio is the binding's own cost.
        lua_State* L = state.L();
        lua_newtable(L);
        lua_newtable(L);
        lua_pushcfunction(L, &RawAdd);
        lua_setfield(L, -2, "Add");
        lua_setfield(L, -2, "Counter");
        lua_setglobal(L, "Raw");
        auto* c = static_cast<Counter*>(lua_newuserdata(L, sizeof(Counter)));
        new (c) Counter();
        luaL_newmetatable(L, "RawCounter");
        lua_newtable(L);
        lua_pushcfunction(L, &RawMethod);
        lua_setfield(L, -2, "AddTo");
        lua_setfield(L, -2, "__index");
        lua_setmetatable(L, -2);
        lua_setglobal(L, "rawCounter");
        state.DoString(R"(
            boundCounter = Bound.Counter()
            function RawStatic() local s = 0; for i = 1, 1000 do s = Raw.Counter.Add(s, i) end; return s end
            function BoundStatic() local s = 0; for i = 1, 1000 do s = Bound.Counter.Add(s, i) end; return s end
            function RawInstance() local c, s = rawCounter, 0; for i = 1, 1000 do s = c:AddTo(s, i) end; return s end
            function BoundInstance() local c, s = boundCounter, 0; for i = 1, 1000 do s = c:AddTo(s, i) end; return s end
            function BoundInstanceFast() local c, s = boundCounter, 0; for i = 1, 1000 do s = c:AddToFast(s, i) end; return s end
        )");
    }
    lua::ScriptReader reader;
    lua::State state{reader};
};

void BM_RawCFunctionStatic(benchmark::State& bm) {
    CallFixture f;
    RunLoop(bm, f.state, "RawStatic");
}
BENCHMARK(BM_RawCFunctionStatic);

void BM_BoundStatic(benchmark::State& bm) {
    CallFixture f;
    RunLoop(bm, f.state, "BoundStatic");
}
BENCHMARK(BM_BoundStatic);

void BM_RawCFunctionMethod(benchmark::State& bm) {
    CallFixture f;
    RunLoop(bm, f.state, "RawInstance");
}
BENCHMARK(BM_RawCFunctionMethod);

void BM_BoundMethod(benchmark::State& bm) {
    CallFixture f;
    RunLoop(bm, f.state, "BoundInstance");
}
BENCHMARK(BM_BoundMethod);

// The same method bound with the function as a template argument.
void BM_BoundMethodTemplateForm(benchmark::State& bm) {
    CallFixture f;
    RunLoop(bm, f.state, "BoundInstanceFast");
}
BENCHMARK(BM_BoundMethodTemplateForm);

// ---- UpdateBeat

struct Host : engine::Component {};

// The baseline's frame: every handler called with lua_pcall from C, as a hand-written host would.
struct RawLoop : engine::Component {
    lua_State* L = nullptr;
    std::vector<int> refs;
    void OnFrame() override {
        const engine::Time& t = engine::GetTime();
        for (int ref : refs) {
            lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
            lua_pushnumber(L, t.deltaTime);
            lua_pushnumber(L, t.unscaledDeltaTime);
            if (lua_pcall(L, 2, 0, 0) != 0) lua_pop(L, 1);
        }
    }
};

constexpr const char* kHandlerChunk = R"(
    total = 0
    handlers = {}
    for i = 1, 100 do handlers[i] = function(dt, udt) total = total + dt + udt * i end end
)";

void BM_UpdateBeatLooper(benchmark::State& bm) {
    lua::ScriptReader reader;
    lua::State state(reader);
    engine::Player player;
    player.GetTime().fixedDeltaTime = 1e9f;
    player.Boot();
    state.Start();
    state.DoString(kHandlerChunk);
    state.DoString("for i = 1, #handlers do UpdateBeat:Add(handlers[i]) end");
    auto* go = engine::GameObject::Create("LuaManager");
    go->AddComponent<lua::Looper>()->Attach(state);
    player.Step(1.0 / 64);
    for (auto _ : bm)
        player.Step(1.0 / 64);
    bm.SetItemsProcessed(bm.iterations() * kHandlers);
}
BENCHMARK(BM_UpdateBeatLooper);

void BM_UpdateBeatRawPcallLoop(benchmark::State& bm) {
    lua::ScriptReader reader;
    lua::State state(reader);
    engine::Player player;
    player.GetTime().fixedDeltaTime = 1e9f;
    player.Boot();
    state.DoString(kHandlerChunk);
    auto* go = engine::GameObject::Create("LuaManager");
    auto* raw = go->AddComponent<RawLoop>();
    raw->L = state.L();
    lua_State* L = state.L();
    lua_getglobal(L, "handlers");
    for (int i = 1; i <= kHandlers; ++i) {
        lua_rawgeti(L, -1, i);
        raw->refs.push_back(luaL_ref(L, LUA_REGISTRYINDEX));
    }
    lua_pop(L, 1);
    player.Step(1.0 / 64);
    for (auto _ : bm)
        player.Step(1.0 / 64);
    bm.SetItemsProcessed(bm.iterations() * kHandlers);
}
BENCHMARK(BM_UpdateBeatRawPcallLoop);

}  // namespace

int main(int argc, char** argv) {
    return bench::Run(argc, argv,
                      {{"BM_BoundStatic", "BM_RawCFunctionStatic"},
                       {"BM_BoundMethod", "BM_RawCFunctionMethod"},
                       {"BM_BoundMethodTemplateForm", "BM_RawCFunctionMethod"},
                       {"BM_UpdateBeatLooper", "BM_UpdateBeatRawPcallLoop"}});
}

// The presentation components' hot paths, each against baselines in the same run:
// - the UI event listener: one drag event raised to a Lua handler through the listener and the binding (the
//   path of every frame of a gesture), against a bare lua_call of the same Lua function with the same two
//   arguments, and against the listener raising to a C++ handler;
// - hyperlink text: the conversion of a 10 KB text with 50 links (25 of each form) and of a typical 1 KB
//   label, against a plain copy of the text and against a one-pass hand-written scanner of the url form;
// - projected shadow: one frame's recording with 10 and 100 casters (10 receivers), against recording the
//   same number of bare draws into a command list.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bench/RatioReporter.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/assets/Material.h"
#include "engine/gfx/CommandList.h"
#include "engine/gfx/Renderer.h"
#include "engine/ui/EventSystem.h"
#include "lua/Lua.h"
#include "presentation/components/EventTriggerListener.h"
#include "presentation/components/HyperlinkText.h"
#include "presentation/components/ProShadow.h"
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
    for (auto _ : st)
        w.listener->OnDrag(&e);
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
    for (auto _ : st)
        w.listener->OnDrag(&e);
    benchmark::DoNotOptimize(n);
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_ListenerToCppHandler);

// ---------------------------------------------------------------- hyperlink text

std::string LinkText(size_t bytes, int links) {
    std::string out;
    const std::string filler = "Plain words of a notice between the links, ";
    for (int i = 0; i < links; ++i) {
        while (out.size() < (bytes * static_cast<size_t>(i)) / static_cast<size_t>(links))
            out += filler;
        if (i % 2 == 0)
            out += "<url>https://example.org/page/" + std::to_string(i) + "</url> ";
        else
            out += "<textLink text=https://example.org/t" + std::to_string(i) + ">label " +
                   std::to_string(i) + "</textLink> ";
    }
    while (out.size() < bytes)
        out += filler;
    return out;
}

void BM_HyperlinkConvert(benchmark::State& st) {
    std::string text = LinkText(static_cast<size_t>(st.range(0)), static_cast<int>(st.range(1)));
    std::vector<HyperlinkText::HrefInfo> links;
    for (auto _ : st)
        benchmark::DoNotOptimize(HyperlinkText::Convert(text, links));
    st.SetBytesProcessed(st.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_HyperlinkConvert)->Args({10240, 50})->Args({1024, 5})->Unit(benchmark::kMicrosecond);

void BM_PlainCopy(benchmark::State& st) {
    std::string text = LinkText(static_cast<size_t>(st.range(0)), static_cast<int>(st.range(1)));
    for (auto _ : st) {
        std::string copy = text;
        benchmark::DoNotOptimize(copy);
    }
    st.SetBytesProcessed(st.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_PlainCopy)->Args({10240, 50})->Args({1024, 5})->Unit(benchmark::kMicrosecond);

// The url form in one pass with find: what a scanner without a pattern engine costs.
void BM_HandScannerUrl(benchmark::State& st) {
    std::string text = LinkText(static_cast<size_t>(st.range(0)), static_cast<int>(st.range(1)));
    for (auto _ : st) {
        std::string out;
        out.reserve(text.size() + 64);
        std::vector<std::string> targets;
        size_t p = 0;
        for (;;) {
            size_t open = text.find("<url>", p);
            size_t close = open == std::string::npos ? open : text.find("</url>", open + 5);
            if (close == std::string::npos) break;
            out.append(text, p, open - p);
            out += "<color=#c46cdf><i>";
            targets.emplace_back(text, open + 5, close - open - 5);
            out += targets.back();
            out += "</i></color>";
            p = close + 6;
        }
        out.append(text, p, std::string::npos);
        benchmark::DoNotOptimize(out);
        benchmark::DoNotOptimize(targets);
    }
    st.SetBytesProcessed(st.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_HandScannerUrl)->Args({10240, 50})->Args({1024, 5})->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------- projected shadow

void BM_ProShadowFrame(benchmark::State& st) {
    engine::Player player;
    player.Boot();
    auto* shadow = engine::GameObject::Create("Shadow")->AddComponent<ProShadow>();
    for (int64_t i = 0; i < st.range(0); ++i)
        shadow->AddMeshRender(engine::GameObject::Create("Caster")->AddComponent<engine::MeshRenderer>());
    for (int i = 0; i < 10; ++i)
        shadow->recRenderers.emplace_back(
            engine::GameObject::Create("Receiver")->AddComponent<engine::MeshRenderer>());
    player.Step(1.0 / 64);
    for (auto _ : st)
        player.Step(1.0 / 64);
    st.counters["commands"] = static_cast<double>(shadow->CommandBuffer()->Count());
}
BENCHMARK(BM_ProShadowFrame)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

// The same number of draws recorded bare (no targets, no frame around them).
void BM_BareDraws(benchmark::State& st) {
    engine::Player player;
    player.Boot();
    engine::Material material;
    std::vector<engine::Renderer*> renderers;
    for (int64_t i = 0; i < st.range(0) + 10; ++i)
        renderers.push_back(engine::GameObject::Create("R")->AddComponent<engine::MeshRenderer>());
    engine::CommandList list;
    for (auto _ : st) {
        list.Clear();
        for (engine::Renderer* r : renderers)
            list.DrawRenderer(r, &material);
    }
}
BENCHMARK(BM_BareDraws)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::Run(argc, argv,
                      {{"BM_ListenerToLuaHandler", "BM_BareLuaCall"},
                       {"BM_ListenerToCppHandler", "BM_BareLuaCall"},
                       {"BM_HyperlinkConvert", "BM_PlainCopy"},
                       {"BM_HyperlinkConvert", "BM_HandScannerUrl"},
                       {"BM_ProShadowFrame", "BM_BareDraws"}});
}

// A load and free of an asset through the resource manager against the same load straight from the opened
// bundle (goal: within 1.2x), for a shared sprite and for a template clone; and the manager's bookkeeping of
// one hand-out against a bare std::unordered_map insert and erase. Heap allocations per iteration are counted
// (testkit's counting operator new, testkit/AllocationCounter.h) and shown as the counter "allocs".
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <unordered_map>

#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Template.h"
#include "engine/device/Device.h"
#include "engine/io/Files.h"
#include "framework/resources/ResourceMgr.h"
#include "testkit/AllocationCounter.h"
#include "testkit/AssetFolder.h"

namespace fs = std::filesystem;

namespace {

struct Fixture {
    fs::path dir = fs::temp_directory_path() / ("gh-bench-resources-" + std::to_string(::getpid()));
    engine::Player player;
    engine::AssetBundle* direct = nullptr;

    Fixture() {
        engine::ResetDevice(dir.string());
        testkit::AssetFolder abs;
        abs.Bundle("bench_ui")
            .Sprite("icon", 16, 16)
            .Template("Panel",
                      R"({"children": [{"name": "Title"}, {"name": "Body", "children": [{"name": "Row"}]}]})")
            .DependsOn({"bench_common"});
        abs.Bundle("bench_common").Text("shared", "x");
        abs.Write();
        player.Boot();
        VAvivozozo::ResourceMgr& mgr = VAvivozozo::ResourceMgr::Instance();
        mgr.InitManifest();
        // The bundle is opened (and its assets built) once before either side is measured.
        mgr.FreeObj(mgr.LoadSprite("bench_ui", "icon"));
        mgr.FreeObj(mgr.LoadPrefab("bench_ui", "Panel"));
        direct = engine::AssetBundle::OpenFile(abs.PathOf("bench_ui"));
    }
    ~Fixture() {
        engine::AssetBundle::UnloadAll(true);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

Fixture& F() {
    static Fixture f;
    return f;
}

void Allocs(benchmark::State& state, uint64_t before) {
    state.counters["allocs"] = benchmark::Counter(
        static_cast<double>(testkit::AllocationCounter::All() - before), benchmark::Counter::kAvgIterations);
}

void BM_SpriteFromOpenedBundle(benchmark::State& state) {
    Fixture& f = F();
    uint64_t before = testkit::AllocationCounter::All();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.direct->Load<engine::Sprite>("icon"));
    Allocs(state, before);
}
BENCHMARK(BM_SpriteFromOpenedBundle);

void BM_SpriteThroughManagerLoadAndFree(benchmark::State& state) {
    F();
    VAvivozozo::ResourceMgr& mgr = VAvivozozo::ResourceMgr::Instance();
    uint64_t before = testkit::AllocationCounter::All();
    for (auto _ : state) {
        engine::Sprite* s = mgr.LoadSprite("bench_ui", "icon");
        benchmark::DoNotOptimize(s);
        mgr.FreeObj(s);
    }
    Allocs(state, before);
}
BENCHMARK(BM_SpriteThroughManagerLoadAndFree);

// Clones are destroyed at the end of a frame: both sides step one frame every 256 clones.
void BM_TemplateCloneFromOpenedBundle(benchmark::State& state) {
    Fixture& f = F();
    uint64_t before = testkit::AllocationCounter::All();
    int n = 0;
    for (auto _ : state) {
        engine::GameObject* clone = f.direct->Load<engine::Template>("Panel")->Instantiate();
        benchmark::DoNotOptimize(clone);
        engine::Destroy(clone);
        if (++n % 256 == 0) f.player.Step(1.0 / 64);
    }
    Allocs(state, before);
}
BENCHMARK(BM_TemplateCloneFromOpenedBundle);

void BM_TemplateCloneThroughManagerLoadAndFree(benchmark::State& state) {
    Fixture& f = F();
    VAvivozozo::ResourceMgr& mgr = VAvivozozo::ResourceMgr::Instance();
    uint64_t before = testkit::AllocationCounter::All();
    int n = 0;
    for (auto _ : state) {
        engine::GameObject* clone = mgr.LoadPrefab("bench_ui", "Panel");
        benchmark::DoNotOptimize(clone);
        mgr.FreeObj(clone);
        if (++n % 256 == 0) f.player.Step(1.0 / 64);
    }
    Allocs(state, before);
}
BENCHMARK(BM_TemplateCloneThroughManagerLoadAndFree);

void BM_BareMapInsertErase(benchmark::State& state) {
    std::unordered_map<uint64_t, void*> map;
    map.reserve(64);
    uint64_t key = 1;
    uint64_t before = testkit::AllocationCounter::All();
    for (auto _ : state) {
        map.emplace(key, &map);
        map.erase(key);
        ++key;
    }
    Allocs(state, before);
}
BENCHMARK(BM_BareMapInsertErase);

}  // namespace

BENCHMARK_MAIN();

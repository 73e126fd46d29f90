// The resource manager against the engine's bundles used directly, in the same run, each path against its
// own baseline (goal: within 1.2x):
// - first load: a sprite, and a template clone, from a bundle not yet loaded (the bundle and its dependency
//   opened, the asset built, then the hand-out freed and both bundles unloaded again: FreeObj unloading at
//   once, and Recycle for the dependency), against opening the same two bundle files, loading the same asset
//   and unloading both;
// - cached: the same hand-outs while the bundle stays loaded and the asset built, against a load from the
//   opened bundle;
// and the manager's bookkeeping of one hand-out against a bare std::unordered_map insert and erase. Heap
// allocations per iteration are counted (testkit's counting operator new, testkit/AllocationCounter.h) and
// shown as the counter "allocs".
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <unordered_map>

#include "bench/RatioReporter.h"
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
    std::string uiFile;
    std::string commonFile;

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
        uiFile = abs.PathOf("bench_ui");
        commonFile = abs.PathOf("bench_common");
        player.Boot();
        VAvivozozo::ResourceMgr::Instance().InitManifest();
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

// Nothing loaded: the manager's parked bundles released and no bundle open. False (and the benchmark
// skipped) when a bundle stays open, as a first load would then measure a cached one.
bool NothingLoaded(benchmark::State& state) {
    VAvivozozo::ResourceMgr::Instance().Recycle();
    if (engine::AssetBundle::AllOpen().empty()) return true;
    state.SkipWithError("a bundle is still open before a first load");
    return false;
}

// Clones are destroyed at the end of a frame: every template side steps one frame every 256 clones.
void StepNowAndThen(int& n) {
    if (++n % 256 == 0) F().player.Step(1.0 / 64);
}

// ---- first load: the bundle opened, the asset built and everything unloaded in every iteration

// One first load per iteration from the bundle files: both opened, `use` given the bundle, both unloaded.
template <class Use>
void FirstFromBundleFiles(benchmark::State& state, Use use) {
    Fixture& f = F();
    if (!NothingLoaded(state)) return;
    uint64_t before = testkit::AllocationCounter::All();
    for (auto _ : state) {
        engine::AssetBundle* common = engine::AssetBundle::OpenFile(f.commonFile);
        engine::AssetBundle* ui = engine::AssetBundle::OpenFile(f.uiFile);
        use(ui);
        ui->Unload(true);
        common->Unload(true);
    }
    Allocs(state, before);
}

// One first load per iteration through the manager: `load` hands out the object, which is freed with both
// bundles unloaded.
template <class Load>
void FirstThroughManager(benchmark::State& state, Load load) {
    F();
    if (!NothingLoaded(state)) return;
    VAvivozozo::ResourceMgr& mgr = VAvivozozo::ResourceMgr::Instance();
    uint64_t before = testkit::AllocationCounter::All();
    for (auto _ : state) {
        engine::Object* object = load(mgr);
        benchmark::DoNotOptimize(object);
        mgr.FreeObj(object, true);
        mgr.Recycle();  // the dependency too, which the manager keeps loaded otherwise
    }
    Allocs(state, before);
    if (!engine::AssetBundle::AllOpen().empty()) state.SkipWithError("the free left a bundle open");
}

void BM_FirstSpriteFromBundleFiles(benchmark::State& state) {
    FirstFromBundleFiles(
        state, [](engine::AssetBundle* ui) { benchmark::DoNotOptimize(ui->Load<engine::Sprite>("icon")); });
}
BENCHMARK(BM_FirstSpriteFromBundleFiles);

void BM_FirstSpriteThroughManager(benchmark::State& state) {
    FirstThroughManager(state,
                        [](VAvivozozo::ResourceMgr& mgr) { return mgr.LoadSprite("bench_ui", "icon"); });
}
BENCHMARK(BM_FirstSpriteThroughManager);

void BM_FirstTemplateCloneFromBundleFiles(benchmark::State& state) {
    int n = 0;
    FirstFromBundleFiles(state, [&n](engine::AssetBundle* ui) {
        engine::GameObject* clone = ui->Load<engine::Template>("Panel")->Instantiate();
        benchmark::DoNotOptimize(clone);
        engine::Destroy(clone);
        StepNowAndThen(n);
    });
}
BENCHMARK(BM_FirstTemplateCloneFromBundleFiles);

void BM_FirstTemplateCloneThroughManager(benchmark::State& state) {
    int n = 0;
    FirstThroughManager(state, [&n](VAvivozozo::ResourceMgr& mgr) {
        StepNowAndThen(n);
        return mgr.LoadPrefab("bench_ui", "Panel");
    });
}
BENCHMARK(BM_FirstTemplateCloneThroughManager);

// ---- cached: the bundle stays loaded and the asset built

// The bundle opened, and its assets built, once before the side is measured; closed again after it.
class Cached {
public:
    Cached() {
        VAvivozozo::ResourceMgr& mgr = VAvivozozo::ResourceMgr::Instance();
        mgr.FreeObj(mgr.LoadSprite("bench_ui", "icon"));
        mgr.FreeObj(mgr.LoadPrefab("bench_ui", "Panel"));
        m_direct = engine::AssetBundle::OpenFile(F().uiFile);
        m_direct->Load<engine::Sprite>("icon");
        m_direct->Load<engine::Template>("Panel");
    }
    ~Cached() {
        m_direct->Unload(false);
        VAvivozozo::ResourceMgr::Instance().Recycle();
    }
    Cached(const Cached&) = delete;
    Cached& operator=(const Cached&) = delete;
    engine::AssetBundle* Direct() const { return m_direct; }

private:
    engine::AssetBundle* m_direct;
};

void BM_SpriteFromOpenedBundle(benchmark::State& state) {
    F();
    Cached cached;
    uint64_t before = testkit::AllocationCounter::All();
    for (auto _ : state)
        benchmark::DoNotOptimize(cached.Direct()->Load<engine::Sprite>("icon"));
    Allocs(state, before);
}
BENCHMARK(BM_SpriteFromOpenedBundle);

void BM_SpriteThroughManagerLoadAndFree(benchmark::State& state) {
    F();
    Cached cached;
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

void BM_TemplateCloneFromOpenedBundle(benchmark::State& state) {
    F();
    Cached cached;
    uint64_t before = testkit::AllocationCounter::All();
    int n = 0;
    for (auto _ : state) {
        engine::GameObject* clone = cached.Direct()->Load<engine::Template>("Panel")->Instantiate();
        benchmark::DoNotOptimize(clone);
        engine::Destroy(clone);
        StepNowAndThen(n);
    }
    Allocs(state, before);
}
BENCHMARK(BM_TemplateCloneFromOpenedBundle);

void BM_TemplateCloneThroughManagerLoadAndFree(benchmark::State& state) {
    F();
    Cached cached;
    VAvivozozo::ResourceMgr& mgr = VAvivozozo::ResourceMgr::Instance();
    uint64_t before = testkit::AllocationCounter::All();
    int n = 0;
    for (auto _ : state) {
        engine::GameObject* clone = mgr.LoadPrefab("bench_ui", "Panel");
        benchmark::DoNotOptimize(clone);
        mgr.FreeObj(clone);
        StepNowAndThen(n);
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

int main(int argc, char** argv) {
    return bench::Run(argc, argv,
                      {
                          {"BM_FirstSpriteThroughManager", "BM_FirstSpriteFromBundleFiles"},
                          {"BM_FirstTemplateCloneThroughManager", "BM_FirstTemplateCloneFromBundleFiles"},
                          {"BM_SpriteThroughManagerLoadAndFree", "BM_SpriteFromOpenedBundle"},
                          {"BM_TemplateCloneThroughManagerLoadAndFree", "BM_TemplateCloneFromOpenedBundle"},
                      });
}

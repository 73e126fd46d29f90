// One frame of audio work, 64 sound agents playing and 32 positional sounds measuring their screen point
// under a main camera, against a frame of the same number of components with an empty per-frame hook (and the
// same camera and renderers). Heap allocations per frame are counted (testkit's counting operator new,
// testkit/AllocationCounter.h) and shown as the counter "allocs"; a steady audio frame should allocate
// nothing.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>

#include "bench/RatioReporter.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/assets/AssetBundle.h"
#include "engine/device/Device.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Renderer.h"
#include "framework/audio/AudioMgr.h"
#include "framework/audio/GameObject3DSound.h"
#include "framework/resources/ResourceMgr.h"
#include "testkit/AllocationCounter.h"
#include "testkit/AssetFolder.h"

namespace fs = std::filesystem;

namespace {

constexpr int kAgents = 64;
constexpr int kPositional = 32;

struct Folder {
    fs::path dir = fs::temp_directory_path() / ("gh-bench-audio-" + std::to_string(::getpid()));
    Folder() {
        engine::ResetDevice(dir.string());
        testkit::AssetFolder abs;
        abs.Bundle("bench__loop").Audio("loop", 8000 * 10);
        abs.Write();
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

void Allocs(benchmark::State& state, uint64_t before) {
    state.counters["allocs"] = benchmark::Counter(
        static_cast<double>(testkit::AllocationCounter::All() - before), benchmark::Counter::kAvgIterations);
}

void MakeCamera() {
    engine::GameObject* go = engine::GameObject::Create("Main Camera");
    go->Tag("MainCamera");
    auto* c = go->AddComponent<engine::Camera>();
    c->orthographic = true;
    c->orthographicSize = 5;
}

// A renderer at a point spread over the view (positional sounds sit on such objects).
engine::GameObject* MakeSeenObject(int i) {
    engine::GameObject* go = engine::GameObject::Create("Seen", nullptr, false);
    go->GetTransform().Position({static_cast<float>(i % 8) - 4, static_cast<float>(i / 8) - 2, 10});
    go->AddComponent<engine::MeshRenderer>();
    return go;
}

void BM_AudioFrame(benchmark::State& state) {
    Folder folder;
    {
        engine::Player player;
        player.GetTime().fixedDeltaTime = 1e9f;
        player.Boot();
        VAvivozozo::ResourceMgr::DestroyInstance();
        VAvivozozo::ResourceMgr::Instance().InitManifest();
        MakeCamera();
        engine::GameObject* audio = engine::GameObject::Create("AudioMgr", nullptr, false);
        auto* mgr = audio->AddComponent<VAvivozozo::AudioMgr>();
        mgr->m_SoundGroupConfigs = {{"SoundEffect", false, 1.0f, kAgents}};
        audio->SetActive(true);
        for (int i = 0; i < kPositional; ++i) {
            engine::GameObject* go = MakeSeenObject(i);
            auto* s = go->AddComponent<GameObject3DSound>();
            s->path = "bench";
            s->soundName = "loop";
            s->curve = engine::FloatCurve::Linear(0, 1, 1, 0);
            go->SetActive(true);
        }
        // The agents the positional sounds leave free play looping sounds of their own.
        for (int i = kPositional; i < kAgents; ++i)
            mgr->PlaySound("bench", "loop", "SoundEffect", 1, true, 0, false);
        for (int i = 0; i < 4; ++i)
            player.Step(1.0 / 64);  // started, seen, measured
        uint64_t before = testkit::AllocationCounter::All();
        for (auto _ : state)
            player.Step(1.0 / 64);
        Allocs(state, before);
        state.SetItemsProcessed(state.iterations() * (kAgents + kPositional));
        engine::DestroyImmediate(audio);
    }
    VAvivozozo::ResourceMgr::DestroyInstance();
    engine::AssetBundle::UnloadAll(true);
}
BENCHMARK(BM_AudioFrame);

struct Empty : engine::Component {
    void OnFrame() override {}
};

// Baseline: the same number of components with an empty per-frame hook, the same camera and renderers.
void BM_EmptyComponentsFrame(benchmark::State& state) {
    Folder folder;
    engine::Player player;
    player.GetTime().fixedDeltaTime = 1e9f;
    player.Boot();
    MakeCamera();
    engine::GameObject* holder = engine::GameObject::Create("Holder");
    for (int i = kPositional; i < kAgents; ++i)
        engine::GameObject::Create("Agent", holder)->AddComponent<Empty>();
    for (int i = 0; i < kPositional; ++i) {
        engine::GameObject* go = MakeSeenObject(i);
        go->AddComponent<Empty>();
        go->SetActive(true);
    }
    for (int i = 0; i < kPositional; ++i)
        engine::GameObject::Create("Agent", holder)->AddComponent<Empty>();
    for (int i = 0; i < 4; ++i)
        player.Step(1.0 / 64);
    uint64_t before = testkit::AllocationCounter::All();
    for (auto _ : state)
        player.Step(1.0 / 64);
    Allocs(state, before);
    state.SetItemsProcessed(state.iterations() * (kAgents + kPositional));
}
BENCHMARK(BM_EmptyComponentsFrame);

}  // namespace

int main(int argc, char** argv) {
    return bench::Run(argc, argv, {{"BM_AudioFrame", "BM_EmptyComponentsFrame"}});
}

// One frame of 10 000 components with an empty per-frame hook, against a plain loop of 10 000 virtual calls.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/RatioReporter.h"
#include "engine/GameObject.h"
#include "engine/Player.h"

namespace {

constexpr int kCount = 10000;

struct Empty : engine::Component {
    void OnFrame() override {}
};

void BM_PlayerFrame(benchmark::State& state) {
    engine::Player player;
    player.GetTime().fixedDeltaTime = 1e9f;
    player.Boot();
    for (int o = 0; o < kCount / 10; ++o) {
        engine::GameObject* go = engine::GameObject::Create("o");
        for (int c = 0; c < 10; ++c)
            go->AddComponent<Empty>();
    }
    player.Step(1.0 / 64);  // starts them
    for (auto _ : state)
        player.Step(1.0 / 64);
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_PlayerFrame);

struct Base {
    virtual ~Base() = default;
    virtual void Update() = 0;
};
struct Impl final : Base {
    int n = 0;
    void Update() override { benchmark::DoNotOptimize(n); }
};

// Objects the size of a component, so that the baseline walks as much memory as the frame loop does.
struct Sized final : Base {
    char payload[sizeof(Empty) - sizeof(Base)] = {};
    void Update() override { benchmark::DoNotOptimize(payload[0]); }
};

// Baseline: the same number of virtual calls through a vector of pointers to heap objects.
template <class T>
void BM_VirtualCalls(benchmark::State& state) {
    std::vector<std::unique_ptr<Base>> owned;
    std::vector<Base*> items;
    for (int i = 0; i < kCount; ++i) {
        owned.push_back(std::make_unique<T>());
        items.push_back(owned.back().get());
    }
    for (auto _ : state) {
        for (Base* b : items)
            b->Update();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_VirtualCalls<Impl>)->Name("BM_VirtualCalls/small_objects");
BENCHMARK(BM_VirtualCalls<Sized>)->Name("BM_VirtualCalls/component_sized_objects");

}  // namespace

int main(int argc, char** argv) {
    return bench::Run(argc, argv,
                      {{"BM_PlayerFrame", "BM_VirtualCalls/component_sized_objects"},
                       {"BM_PlayerFrame", "BM_VirtualCalls/small_objects"}});
}

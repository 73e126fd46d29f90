// One frame of 10 000 components with an empty per-frame hook, against a plain loop of 10 000 virtual calls
// (goal: within 1.15x of objects of a component's size).
//
// Putting components back into the frame lists out of creation order (a 50 x 50 board rebuilt: every cell
// object deactivated and activated again, last first), against the same in creation order, each with the
// frame that follows (goal: the same order of cost, not a cost that grows with the list per insertion).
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

// 2 500 cell objects with one per-frame component each; an iteration deactivates and activates them all
// (in creation order or last first) and runs one frame.
void ReactivateCells(benchmark::State& state, bool lastFirst) {
    constexpr int kCells = 2500;
    engine::Player player;
    player.GetTime().fixedDeltaTime = 1e9f;
    player.Boot();
    std::vector<engine::GameObject*> cells;
    for (int i = 0; i < kCells; ++i) {
        cells.push_back(engine::GameObject::Create("cell"));
        cells.back()->AddComponent<Empty>();
    }
    player.Step(1.0 / 64);
    for (auto _ : state) {
        for (engine::GameObject* go : cells)
            go->SetActive(false);
        if (lastFirst)
            for (auto it = cells.rbegin(); it != cells.rend(); ++it)
                (*it)->SetActive(true);
        else
            for (engine::GameObject* go : cells)
                go->SetActive(true);
        player.Step(1.0 / 64);
    }
    state.SetItemsProcessed(state.iterations() * kCells);
}
void BM_ReactivateCellsLastFirst(benchmark::State& state) {
    ReactivateCells(state, true);
}
BENCHMARK(BM_ReactivateCellsLastFirst);
void BM_ReactivateCellsInOrder(benchmark::State& state) {
    ReactivateCells(state, false);
}
BENCHMARK(BM_ReactivateCellsInOrder);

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
                       {"BM_PlayerFrame", "BM_VirtualCalls/small_objects"},
                       {"BM_ReactivateCellsLastFirst", "BM_ReactivateCellsInOrder"}});
}

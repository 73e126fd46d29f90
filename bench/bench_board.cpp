// The editor's board rebuild (Refresh: the grid of cell views with every record drawn, the rail drawing and
// the overlay layers), which runs at every change of level and every step of the board-size sliders, on
// 9 x 9, 20 x 20 and 50 x 50 boards with full layers: every cell a ground cell with a chip with a buff and a
// container, three blocks, two surfaces and two flags, except the border, a railway loop with platforms. The
// frame budget is 16.7 ms. Baseline in the same run: creating and destroying as many bare objects with one
// image each, the floor of any layer of views (a full cell view is 34 such objects: 27 of the template and 7
// drawn). Allocations per cell view are reported as a counter.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/LevelEditorBench.h"
#include "bench/RatioReporter.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "testkit/AllocationCounter.h"

namespace {

using benchlevel::Editor;
using benchlevel::FullLevel;
using LevelEditor::LevelEditorManager;

void BM_BoardRefresh(benchmark::State& state) {
    Editor editor;
    const int n = static_cast<int>(state.range(0));
    editor.store->currentLevel = FullLevel(n);
    LevelEditorManager& manager = *LevelEditorManager::instance.get();
    manager.Refresh();
    uint64_t allocations = 0;
    for (auto _ : state) {
        const uint64_t before = testkit::AllocationCounter::All();
        manager.Refresh();
        allocations += testkit::AllocationCounter::All() - before;
    }
    state.counters["allocs_per_cell"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations()) / (n * n);
    state.counters["cells"] = n * n;
}
BENCHMARK(BM_BoardRefresh)->Arg(9)->Arg(20)->Arg(50)->Unit(benchmark::kMillisecond);

void BM_BareImageObjects(benchmark::State& state) {
    Editor editor;
    const int n = static_cast<int>(state.range(0));
    engine::GameObject* parent = engine::scene::Find("Editor/Board/Terrain");
    for (auto _ : state) {
        std::vector<engine::GameObject*> made;
        made.reserve(static_cast<size_t>(n * n));
        for (int i = 0; i < n * n; ++i) {
            engine::GameObject* o = engine::GameObject::Create("Cell", parent);
            o->AddComponent<engine::ui::RectTransform>();
            o->AddComponent<engine::ui::Image>();
            made.push_back(o);
        }
        for (engine::GameObject* o : made)
            engine::DestroyImmediate(o);
    }
    state.counters["cells"] = n * n;
}
BENCHMARK(BM_BareImageObjects)->Arg(9)->Arg(20)->Arg(50)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::Run(argc, argv, {{"BM_BoardRefresh", "BM_BareImageObjects"}});
}

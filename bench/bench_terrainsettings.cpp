// The terrain settings panel, which refreshes once for every cell a drag enters: a scripted drag over the
// 400 cells of a 20 x 20 level with full layers, the panel refreshed with the selection grown by one cell at
// each step (the mean and the worst step are reported against the 16.7 ms frame budget), and in the same run
// the refresh with a one-cell selection (what the selection's size costs). The cover offer on a full 20 x 20
// selection with 50 templates of up to 5 x 5 cells, against the frame budget, and in the same run a version
// of the same fit test over a summed-area table (the offers must be equal, which checks both).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "bench/LevelEditorBench.h"
#include "bench/RatioReporter.h"
#include "leveleditor/board/TerrainItem.h"
#include "leveleditor/panels/TerrainSettingManager.h"

namespace {

using benchlevel::Editor;
using benchlevel::FullLevel;
using LevelEditor::LevelEditorManager;
using LevelEditor::TerrainSettingManager;

constexpr int kSide = 20;

struct PanelEditor : Editor {
    LevelEditorManager* manager = nullptr;
    TerrainSettingManager* panel = nullptr;
    std::vector<engine::Ref<TerrainItem>> cells;  // in drag order: row by row

    PanelEditor() {
        store->currentLevel = FullLevel(kSide);
        manager = LevelEditorManager::instance.get();
        manager->Refresh();
        panel = TerrainSettingManager::instance();
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                cells.emplace_back(manager->GetTerrainItemByCoord({x, y}));
    }
};

void BM_DragRefreshPerEnteredCell(benchmark::State& state) {
    PanelEditor editor;
    auto& selection = editor.manager->GetSelectedTerrainItems();
    double worst = 0, total = 0;
    int64_t steps = 0;
    for (auto _ : state) {
        selection.clear();
        for (const auto& cell : editor.cells) {
            selection.push_back(cell);
            const auto start = std::chrono::steady_clock::now();
            editor.panel->Refresh();
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            worst = std::max(worst, ms);
            total += ms;
            ++steps;
        }
    }
    selection.clear();
    state.counters["mean_ms_per_cell"] = total / static_cast<double>(steps);
    state.counters["worst_ms"] = worst;
}
BENCHMARK(BM_DragRefreshPerEnteredCell)->Unit(benchmark::kMillisecond);

void BM_RefreshOneCell(benchmark::State& state) {
    PanelEditor editor;
    auto& selection = editor.manager->GetSelectedTerrainItems();
    selection = {editor.cells[kSide + 1]};
    for (auto _ : state)
        editor.panel->Refresh();
    selection.clear();
}
BENCHMARK(BM_RefreshOneCell)->Unit(benchmark::kMillisecond);

// 50 templates of every size from 1 x 1 to 5 x 5, twice over.
std::vector<std::shared_ptr<CoverObjectConfig>> Templates() {
    std::vector<std::shared_ptr<CoverObjectConfig>> out;
    for (int i = 0; i < 50; ++i) {
        auto t = std::make_shared<CoverObjectConfig>();
        t->id = i + 1;
        t->display_name = "cover" + std::to_string(i);
        t->size = {static_cast<float>(i % 5 + 1), static_cast<float>(i / 5 % 5 + 1)};
        out.push_back(t);
    }
    return out;
}

std::vector<Coord> FullSelection() {
    std::vector<Coord> out;
    for (int x = 0; x < kSide; ++x)
        for (int y = 0; y < kSide; ++y)
            out.push_back({x, y});
    return out;
}

// The same offers through a summed-area table of the marked cells: a block fits when its sum is its area.
PropMap SummedAreaOffers(const std::vector<std::shared_ptr<CoverObjectConfig>>& templates, int w, int h,
                         const std::vector<Coord>& marked) {
    std::vector<int> sum(static_cast<size_t>(w + 1) * (h + 1), 0);
    auto at = [&](int x, int y) -> int& { return sum[static_cast<size_t>(x) * (h + 1) + y]; };
    std::vector<char> grid(static_cast<size_t>(w) * h, 0);
    for (Coord c : marked)
        grid[static_cast<size_t>(c.x) * h + c.y] = 1;
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
            at(x + 1, y + 1) = grid[static_cast<size_t>(x) * h + y] + at(x, y + 1) + at(x + 1, y) - at(x, y);
    PropMap offers;
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) {
            if (!grid[static_cast<size_t>(x) * h + y]) continue;
            for (const auto& t : templates) {
                const int sx = static_cast<int>(t->size.x), sy = static_cast<int>(t->size.y);
                if (sx < 1 || sy < 1 || x + sx > w || y + sy > h) continue;
                if (at(x + sx, y + sy) - at(x, y + sy) - at(x + sx, y) + at(x, y) == sx * sy)
                    offers.TryAdd(std::to_string(t->id), t->display_name.value_or(""));
            }
        }
    return offers;
}

void BM_CoverOffers(benchmark::State& state) {
    const auto templates = Templates();
    const auto marked = FullSelection();
    if (TerrainSettingManager::CoverOffers(templates, kSide, kSide, marked) !=
        SummedAreaOffers(templates, kSide, kSide, marked)) {
        state.SkipWithError("the two fit tests disagree");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(TerrainSettingManager::CoverOffers(templates, kSide, kSide, marked));
}
BENCHMARK(BM_CoverOffers)->Unit(benchmark::kMicrosecond);

void BM_CoverOffersSummedArea(benchmark::State& state) {
    const auto templates = Templates();
    const auto marked = FullSelection();
    for (auto _ : state)
        benchmark::DoNotOptimize(SummedAreaOffers(templates, kSide, kSide, marked));
}
BENCHMARK(BM_CoverOffersSummedArea)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::Run(argc, argv,
                      {{"BM_DragRefreshPerEnteredCell", "BM_RefreshOneCell"},
                       {"BM_CoverOffers", "BM_CoverOffersSummedArea"}});
}

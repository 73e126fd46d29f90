// The debug console's hot paths, each against a baseline in the same run:
// - capture: a log line taken into the console's buffer (its time stamp, the node, the lock, the trim at 300
//   lines) from 1 and 4 producer threads, against a bare mutex over a preallocated ring of 300 strings;
// - drawing: one immediate-mode pass of the console page with a full buffer of 300 lines, against a pass
//   that records 300 toggles of the same texts and nothing else;
// - sampling: a memory page's sample of 100 000 objects sorted with cached sort keys (what the page does),
//   against the same sort calling the collator in every comparison.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/device/Clock.h"
#include "engine/ui/ImGui.h"
#include "presentation/debugger/ConsoleBuffer.h"
#include "presentation/debugger/ConsoleWindow.h"
#include "presentation/debugger/RuntimeMemoryInformationWindow.h"

namespace {

namespace gui = engine::imgui;
using VAvivozozo::ConsoleBuffer;
using VAvivozozo::ConsoleWindow;

const std::string kMessage = "[Net] packet 209 from server handled in 3 ms, queue length 0";

// ---------------------------------------------------------------- capture

ConsoleBuffer g_buffer(300);

void BM_CaptureIntoConsoleBuffer(benchmark::State& state) {
    for (auto _ : state)
        g_buffer.Append(engine::log::Type::Plain, kMessage, {}, engine::clock::LocalNow());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CaptureIntoConsoleBuffer)->Threads(1)->Threads(4)->UseRealTime();

struct Ring {
    std::mutex mutex;
    std::array<std::string, 300> lines;
    size_t next = 0;
    Ring() {
        for (auto& l : lines)
            l.reserve(256);
    }
} g_ring;

// Baseline: a bare mutex and a copy into a preallocated ring slot.
void BM_CaptureIntoBareRing(benchmark::State& state) {
    for (auto _ : state) {
        std::lock_guard lock(g_ring.mutex);
        g_ring.lines[g_ring.next].assign(kMessage);
        g_ring.next = (g_ring.next + 1) % g_ring.lines.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CaptureIntoBareRing)->Threads(1)->Threads(4)->UseRealTime();

// ---------------------------------------------------------------- drawing

struct Host : gui::GuiBehaviour {
    std::function<void()> draw;
    void OnGui() override { draw(); }
};

void BM_ConsolePassWith300Lines(benchmark::State& state) {
    engine::Player player;
    player.Boot();
    auto console = std::make_shared<ConsoleWindow>();
    for (int i = 0; i < 300; ++i)
        console->OnLogMessageReceivedThreaded(kMessage + " #" + std::to_string(i), "at main()",
                                              engine::log::Type::Plain);
    auto* host = engine::GameObject::Create("Host")->AddComponent<Host>();
    host->draw = [&] { console->OnDraw(); };
    gui::RunPass();  // the line texts are made once
    for (auto _ : state)
        gui::RunPass();
    state.SetItemsProcessed(state.iterations() * 300);
}
BENCHMARK(BM_ConsolePassWith300Lines)->Unit(benchmark::kMicrosecond);

// Baseline: the recorder's own cost for the same 300 toggles.
void BM_RecorderPassWith300Toggles(benchmark::State& state) {
    engine::Player player;
    player.Boot();
    std::vector<std::string> texts;
    for (int i = 0; i < 300; ++i)
        texts.push_back("<color=#ffffffff>[13:05:09.042] " + kMessage + " #" + std::to_string(i) +
                        "</color>");
    auto* host = engine::GameObject::Create("Host")->AddComponent<Host>();
    host->draw = [&] {
        for (const std::string& t : texts)
            gui::Toggle(false, t);
    };
    for (auto _ : state)
        gui::RunPass();
    state.SetItemsProcessed(state.iterations() * 300);
}
BENCHMARK(BM_RecorderPassWith300Toggles)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------- sampling

class FakeAsset : public engine::Object {
public:
    using Object::Object;
};

// Asset names as the game's bundles have them: a shared folder-like prefix, a number, Latin or Chinese words.
struct Objects {
    std::vector<std::unique_ptr<FakeAsset>> owned;
    explicit Objects(bool chinese) {
        std::mt19937 random(7);
        const std::string word =
            chinese ? "\xE6\x8C\x89\xE9\x92\xAE" : "button";  // "button" in Chinese or English
        for (int i = 0; i < 100000; ++i) {
            // Few sizes, so that most comparisons reach the names.
            auto o =
                std::make_unique<FakeAsset>("ui_common_" + word + "_" + std::to_string(random() % 50000));
            o->SetRuntimeMemorySize(1024u << (random() % 8));
            owned.push_back(std::move(o));
        }
    }
};

void BM_SampleWithSortKeys(benchmark::State& state) {
    engine::Player player;
    Objects objects(state.range(0) != 0);
    VAvivozozo::RuntimeMemoryInformationWindow<FakeAsset> page;
    for (auto _ : state) {
        page.TakeSample();
        benchmark::DoNotOptimize(page.Samples().data());
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_SampleWithSortKeys)->ArgName("chinese")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Baseline: the same objects measured and sorted by the comparison itself.
void BM_SampleWithCollatorComparisons(benchmark::State& state) {
    engine::Player player;
    Objects objects(state.range(0) != 0);
    using Base = VAvivozozo::RuntimeMemoryInformationWindowBase;
    for (auto _ : state) {
        std::vector<VAvivozozo::Sample> samples;
        samples.reserve(objects.owned.size());
        for (const auto& o : objects.owned)
            samples.emplace_back(o->Name(), o->SimpleName(), static_cast<int64_t>(o->RuntimeMemorySize()));
        std::stable_sort(samples.begin(), samples.end(),
                         [](const auto& a, const auto& b) { return Base::SampleComparer(a, b) < 0; });
        benchmark::DoNotOptimize(samples.data());
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_SampleWithCollatorComparisons)
    ->ArgName("chinese")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::Run(argc, argv,
                      {{"BM_CaptureIntoConsoleBuffer", "BM_CaptureIntoBareRing"},
                       {"BM_ConsolePassWith300Lines", "BM_RecorderPassWith300Toggles"},
                       {"BM_SampleWithSortKeys", "BM_SampleWithCollatorComparisons"}});
}

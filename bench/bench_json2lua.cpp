// The JSON-to-Lua conversion of a large level-like document against nlohmann's dump of the same document.
//
// Writing only (a value in memory to text): Json2Lua against dump, compact and indented.
// Whole conversion (JSON text to Lua text): Json2Lua against the parse alone and against parse + dump.
// Bytes processed are the bytes of the compact JSON text in every case, so the MB/s figures compare directly.
// The text path reserves its output from the input's size; the value path has no input text to size from and
// grows its buffer as dump does.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <random>
#include <string>

#include "bench/RatioReporter.h"
#include "boot/json2lua/Json2Lua.h"
#include "engine/text/Json.h"

namespace {

using engine::Json;

// A board of 120 x 120 cells, each a record with nested arrays and objects, as a level file holds them.
struct Fixture {
    Json doc;
    std::string text;

    Fixture() {
        std::mt19937 rng(11);
        const char* colors[] = {"Red", "Blue", "Green", "Yellow", "Purple"};
        const char* covers[] = {"Ice", "Chain", "Honey", "Grass"};
        doc = Json::object();
        doc["t"] = 1;
        doc["id"] = 42;
        doc["w"] = 120;
        doc["h"] = 120;
        doc["chargeCoe"] = 1.25;
        doc["bg"] = "bg_forest";
        Json cells = Json::array();
        for (int y = 0; y < 120; ++y) {
            for (int x = 0; x < 120; ++x) {
                Json cell = Json::object();
                cell["x"] = x;
                cell["y"] = y;
                cell["active"] = rng() % 8 != 0;
                cell["name"] = "cell_" + std::to_string(x) + "_" + std::to_string(y);
                cell["terrain"] = {{"type", "Normal"},
                                   {"ps", Json::array({Json{{"k", "hp"}, {"v", int(rng() % 5)}},
                                                       Json{{"k", "weight"}, {"v", (rng() % 1000) / 8.0}}})}};
                cell["chip"] = {{"id", int(rng() % 300)},
                                {"color", colors[rng() % 5]},
                                {"attachs", Json::array({int(rng() % 9), int(rng() % 9)})},
                                {"containers", Json::array()}};
                Json layers = Json::array();
                for (unsigned i = 0, n = rng() % 3; i < n; ++i)
                    layers.push_back({{"type", covers[rng() % 4]}, {"level", int(rng() % 4)}});
                cell["covers"] = std::move(layers);
                cell["gen"] = Json::array({Json::array({1, 2, 3}), Json::array({0.5, 0.25})});
                cells.push_back(std::move(cell));
            }
        }
        doc["cells"] = std::move(cells);
        doc["bossInfoConfig"] = {{"hasBoss", false}, {"bossList", Json::array()}};
        text = engine::json::Dump(doc);
    }
};

Fixture& F() {
    static Fixture f;
    return f;
}

void Bytes(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * F().text.size()));
    state.counters["json_bytes"] = static_cast<double>(F().text.size());
}

void BM_Json2Lua_Value_Compact(benchmark::State& state) {
    VAvivozozo::Json2Lua converter;
    for (auto _ : state)
        benchmark::DoNotOptimize(converter.ConvertValue(F().doc, false));
    Bytes(state);
}

void BM_NlohmannDump_Compact(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(F().doc.dump());
    Bytes(state);
}

void BM_Json2Lua_Value_Pretty(benchmark::State& state) {
    VAvivozozo::Json2Lua converter;
    for (auto _ : state)
        benchmark::DoNotOptimize(converter.ConvertValue(F().doc, true));
    Bytes(state);
}

void BM_NlohmannDump_Indent4(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(F().doc.dump(4));
    Bytes(state);
}

void BM_Json2Lua_Text_Compact(benchmark::State& state) {
    VAvivozozo::Json2Lua converter;
    for (auto _ : state)
        benchmark::DoNotOptimize(converter.Convert(std::string_view(F().text), false));
    Bytes(state);
}

void BM_Json2Lua_Text_Pretty(benchmark::State& state) {
    VAvivozozo::Json2Lua converter;
    for (auto _ : state)
        benchmark::DoNotOptimize(converter.Convert(std::string_view(F().text), true));
    Bytes(state);
}

void BM_ParseOnly(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::json::Parse(F().text));
    Bytes(state);
}

void BM_ParseAndDump(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::json::Parse(F().text).dump());
    Bytes(state);
}

BENCHMARK(BM_Json2Lua_Value_Compact)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NlohmannDump_Compact)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Json2Lua_Value_Pretty)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NlohmannDump_Indent4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Json2Lua_Text_Compact)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Json2Lua_Text_Pretty)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseAndDump)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Large buffers always come fresh from the system, on both sides: left to itself the allocator raises its
    // threshold after the first large free, and which benchmark ran first would decide whether the next one
    // reuses pages or faults them in. The document is built before any of them.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    F();
    return bench::Run(argc, argv,
                      {{"BM_Json2Lua_Value_Compact", "BM_NlohmannDump_Compact"},
                       {"BM_Json2Lua_Value_Pretty", "BM_NlohmannDump_Indent4"},
                       {"BM_Json2Lua_Text_Compact", "BM_ParseAndDump"},
                       {"BM_Json2Lua_Text_Pretty", "BM_ParseAndDump"}});
}

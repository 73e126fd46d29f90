// A burst of 10 000 engine error lines with the crash-report bridge listening, in the same run:
//   through the bridge to a Java class that only records the call (the bridge's own cost: the engine log's
//   dispatch, the listener, the secrets mask, the request map, its JSON text and the Java call with its call
//   log), against building the same 10 000 request objects with nlohmann's ordered_json and dump (the JSON
//   floor of one report per line); and, for the figure, the same burst through the desktop proxy, which
//   appends each report to its file.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/RatioReporter.h"
#include "engine/Log.h"
#include "engine/device/Device.h"
#include "engine/java/Bridge.h"
#include "engine/java/ClassDef.h"
#include "engine/java/Implementation.h"
#include "engine/text/Json.h"
#include "framework/log/BuglyMgr.h"
#include "framework/sdk/bugly/KvBugly.h"

namespace {

constexpr int kBurst = 10000;

const std::string kMessage = "attempt to index a nil value (field 'board') in LevelView.Refresh, level 1207";
const std::string kStack =
    "stack traceback:\n\tLevelView.lua:88: in function 'Refresh'\n\tLevelView.lua:40: in function "
    "<LevelView.lua:31>\n\t[C]: in function 'xpcall'";

struct Setup {
    std::string root;
    Setup() {
        std::string pattern = (std::filesystem::temp_directory_path() / "gh-bench-crash-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        root = pattern;
        engine::ResetDevice(root);
        std::filesystem::create_directories(engine::Device().persistentDataPath);
        VAvivozozo::BuglyMgr::SetVersionSource([] { return VAvivozozo::BuglyMgr::Versions{12, "1.2.3"}; });
    }
    ~Setup() {
        VAvivozozo::BuglyMgr::ResetForTest();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

Setup& S() {
    static Setup s;
    return s;
}

void Listen() {
    VAvivozozo::BuglyMgr::Init("1", "https://e.example", "https://c.example", "7");
}

void BM_BurstThroughTheBridge(benchmark::State& state) {
    S();
    auto recorder = engine::java::ClassDef::Make(KVPublic::KvBugly::kProxyClass);
    recorder->Static("void init(Activity, String)")
        .Static("void updateAccount(String)")
        .Static("void uploadError(String)");
    engine::java::Register(recorder);
    Listen();
    for (auto _ : state) {
        for (int i = 0; i < kBurst; ++i)
            engine::log::Write(engine::log::Type::Error, kMessage, kStack);
        state.PauseTiming();
        engine::java::ClearCallLog();
        state.ResumeTiming();
    }
    if (VAvivozozo::BuglyMgr::DroppedReports() != 0) state.SkipWithError("reports were dropped");
    state.SetItemsProcessed(state.iterations() * kBurst);
    engine::java::ResetBridge();
}

void BM_BurstJsonBaseline(benchmark::State& state) {
    size_t bytes = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBurst; ++i) {
            engine::Json j = engine::Json::object();
            j["error_name"] = "1";
            j["stack_content"] = kMessage + "\n" + kStack;
            std::string text = j.dump();
            bytes += text.size();
            benchmark::DoNotOptimize(text.data());
        }
    }
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(state.iterations() * kBurst);
}

void BM_BurstToTheDesktopFile(benchmark::State& state) {
    S();
    engine::java::ResetBridge();  // the desktop classes
    Listen();
    const std::string file = engine::Device().persistentDataPath + "/crashreports/reports.jsonl";
    for (auto _ : state) {
        for (int i = 0; i < kBurst; ++i)
            engine::log::Write(engine::log::Type::Error, kMessage, kStack);
        state.PauseTiming();
        engine::java::ClearCallLog();
        std::filesystem::remove(file);
        std::filesystem::remove(file + ".1");
        state.ResumeTiming();
    }
    if (VAvivozozo::BuglyMgr::DroppedReports() != 0) state.SkipWithError("reports were dropped");
    state.SetItemsProcessed(state.iterations() * kBurst);
}

}  // namespace

BENCHMARK(BM_BurstThroughTheBridge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BurstJsonBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BurstToTheDesktopFile)->Unit(benchmark::kMillisecond);
int main(int argc, char** argv) {
    return bench::Run(argc, argv,
                      {{"BM_BurstThroughTheBridge", "BM_BurstJsonBaseline"},
                       {"BM_BurstToTheDesktopFile", "BM_BurstJsonBaseline"}});
}

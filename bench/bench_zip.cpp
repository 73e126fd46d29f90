// Extraction of a package of 5 000 small files by engine::zip::ExtractAll (its default threads)
// against the `unzip` tool on the same archive, into an empty folder ("over:0", a first install) and over the
// same files already there ("over:1", a reinstall). ExtractAll makes the files durable (one sync of the file
// system) before it returns and unzip does not, so a second baseline, `unzip && sync -f`, does as much.
// Each run starts with nothing left to write from the one before (a sync outside the timed part); what is
// timed is the extraction alone (the tool's start-up included, about a millisecond). "load1" is the
// machine's load average when the benchmark ran, as the figures depend on it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include "bench/RatioReporter.h"
#include "engine/io/Zip.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFiles = 5000;

struct Fixture {
    fs::path dir = fs::temp_directory_path() / ("gh-bench-zip-" + std::to_string(::getpid()));
    fs::path archive = dir / "in.zip";
    uint64_t bytes = 0;

    Fixture() {
        fs::create_directories(dir);
        // Bundle-sized files of 1 to 8 KiB in 50 folders, text-like so that they deflate.
        std::mt19937 rng(7);
        engine::zip::Writer w;
        for (int i = 0; i < kFiles; ++i) {
            std::string data(1024 + rng() % (7 * 1024), '\0');
            for (auto& c : data)
                c = static_cast<char>('a' + rng() % 16);
            w.AddFile("abs/" + std::to_string(i % 50) + "/bundle" + std::to_string(i), data);
            bytes += data.size();
        }
        w.Write(archive);
    }
    ~Fixture() { fs::remove_all(dir); }
};

Fixture& F() {
    static Fixture f;
    return f;
}

// Runs `extract` into `out` once per iteration, timing it alone.
void Measure(benchmark::State& state, const fs::path& out, const std::function<bool()>& extract) {
    const bool over = state.range(0) != 0;
    fs::remove_all(out);
    if (over && !extract()) state.SkipWithError("the first extraction failed");
    for (auto _ : state) {
        if (!over) fs::remove_all(out);
        ::sync();
        auto t0 = Clock::now();
        bool ok = extract();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        if (!ok) {
            state.SkipWithError("the extraction failed");
            break;
        }
    }
    fs::remove_all(out);
    double load = 0;
    if (::getloadavg(&load, 1) == 1) state.counters["load1"] = load;
    state.SetItemsProcessed(state.iterations() * kFiles);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * F().bytes));
}

void BM_ExtractAll(benchmark::State& state) {
    const fs::path out = F().dir / "out-engine";
    Measure(state, out, [&] {
        return engine::zip::ExtractAll(F().archive, out) == engine::zip::ExtractResult::Completed;
    });
    state.SetLabel("durable");
}

void BM_UnzipTool(benchmark::State& state) {
    const fs::path out = F().dir / "out-unzip";
    const std::string command = "unzip -qo '" + F().archive.string() + "' -d '" + out.string() + "'";
    Measure(state, out, [&] { return std::system(command.c_str()) == 0; });
    state.SetLabel("not durable");
}

void BM_UnzipSync(benchmark::State& state) {
    const fs::path out = F().dir / "out-unzip-sync";
    const std::string command = "unzip -qo '" + F().archive.string() + "' -d '" + out.string() +
                                "' && sync -f '" + out.string() + "'";
    Measure(state, out, [&] { return std::system(command.c_str()) == 0; });
    state.SetLabel("durable");
}

void Args(benchmark::internal::Benchmark* b) {
    b->ArgName("over")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);
}

}  // namespace

BENCHMARK(BM_UnzipTool)->Apply(Args);
BENCHMARK(BM_UnzipSync)->Apply(Args);
BENCHMARK(BM_ExtractAll)->Apply(Args);
int main(int argc, char** argv) {
    return bench::Run(argc, argv, {{"BM_ExtractAll", "BM_UnzipTool"}, {"BM_ExtractAll", "BM_UnzipSync"}});
}

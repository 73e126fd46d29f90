// Extraction of a whole archive by engine::zip::ExtractAll against the `unzip` tool on the same archive.
// ExtractAll also flushes what it wrote before reporting completion; unzip does not.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "bench/RatioReporter.h"
#include "engine/io/Zip.h"

namespace fs = std::filesystem;

namespace {

struct Fixture {
    fs::path dir = fs::temp_directory_path() / ("gh-bench-zip-" + std::to_string(::getpid()));
    fs::path archive = dir / "in.zip";
    uint64_t bytes = 0;

    Fixture() {
        fs::create_directories(dir);
        std::mt19937 rng(7);
        engine::zip::Writer w;
        // 400 files of 32 KiB, half text-like (compressible), half random (stored as is by the compressor).
        for (int i = 0; i < 400; ++i) {
            std::string data(32 << 10, '\0');
            for (auto& c : data)
                c = static_cast<char>(i % 2 ? rng() : 'a' + rng() % 4);
            w.AddFile("assets/" + std::to_string(i % 20) + "/f" + std::to_string(i) + ".bin", data);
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

void BM_ExtractAll(benchmark::State& state) {
    Fixture& f = F();
    fs::path out = f.dir / "out-engine";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(out);
        state.ResumeTiming();
        engine::zip::ExtractAll(f.archive, out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes));
}

void BM_UnzipTool(benchmark::State& state) {
    Fixture& f = F();
    fs::path out = f.dir / "out-unzip";
    std::string command = "unzip -qo '" + f.archive.string() + "' -d '" + out.string() + "'";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(out);
        state.ResumeTiming();
        if (std::system(command.c_str()) != 0) state.SkipWithError("unzip failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes));
}

}  // namespace

BENCHMARK(BM_UnzipTool)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExtractAll)->Unit(benchmark::kMillisecond)->UseRealTime();
int main(int argc, char** argv) {
    return bench::Run(argc, argv, {{"BM_ExtractAll", "BM_UnzipTool"}});
}

// Reading a 20 MB packaged file whole through the packaged-asset stream (one bridge crossing and one Java
// byte array per chunk, over the desktop asset reader) against reading the same file with a plain file
// stream in the same chunk size, the storage limit. The chunk size where the stream comes within 10 % of the
// plain read is the one its users should take.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "engine/device/Device.h"
#include "engine/io/Files.h"
#include "engine/io/Stream.h"
#include "services/AndroidStream.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kFileBytes = 20u << 20;

struct Fixture {
    fs::path root = fs::temp_directory_path() / ("gh-bench-services-" + std::to_string(::getpid()));
    std::string file;

    Fixture() {
        engine::ResetDevice(root.string());
        fs::create_directories(engine::Device().streamingAssetsPath);
        file = engine::Device().streamingAssetsPath + "/video.mp4";
        engine::Bytes bytes(kFileBytes);
        std::mt19937 rng(5);
        for (auto& b : bytes)
            b = static_cast<uint8_t>(rng());
        engine::files::WriteAllBytes(file, bytes);
    }
    ~Fixture() { fs::remove_all(root); }
};

Fixture& F() {
    static Fixture f;
    return f;
}

// Opens the packaged file as an S and reads it whole, chunk by chunk, every iteration.
template <class S>
void ReadWhole(benchmark::State& state) {
    Fixture& f = F();
    std::vector<uint8_t> chunk(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        S stream(f.file);
        size_t total = 0;
        while (size_t n = stream.Read(chunk))
            total += n;
        if (total != kFileBytes) state.SkipWithError("the file was not read whole");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileBytes));
}

void BM_FileStreamRead(benchmark::State& state) {
    ReadWhole<engine::FileReadStream>(state);
}

void BM_AndroidStreamRead(benchmark::State& state) {
    ReadWhole<KVPublic::AndroidStream>(state);
}

}  // namespace

BENCHMARK(BM_FileStreamRead)
    ->RangeMultiplier(4)
    ->Range(4 << 10, 1 << 20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_AndroidStreamRead)
    ->RangeMultiplier(4)
    ->Range(4 << 10, 1 << 20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
int main(int argc, char** argv) {
    return bench::Run(argc, argv, {{"BM_AndroidStreamRead", "BM_FileStreamRead"}});
}

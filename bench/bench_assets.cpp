// Loading every asset of a bundle of 1 000 text assets (open the file, check the index, build each asset)
// against reading the same file and inflating each of its entries with libzip directly.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zip.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/BundleBuilder.h"
#include "engine/io/Files.h"

namespace fs = std::filesystem;

namespace {

// Both benchmarks read one bundle file, written to a temporary folder on first use and removed
// when the process ends normally. Its path carries the process id, so two runs at the same time do
// not share a folder. Each iteration opens the file again and releases what it opened before the
// next one starts. Both rates count the uncompressed text, so they can be compared directly.
struct Fixture {
    fs::path dir = fs::temp_directory_path() / ("gh-bench-assets-" + std::to_string(::getpid()));
    std::string bundle = (dir / "bundle").string();
    uint64_t bytes = 0;

    Fixture() {
        fs::create_directories(dir);
        // The fixed seed gives the same sequence of sizes and words in every run, which keeps
        // results comparable.
        std::mt19937 rng(11);
        engine::bundles::BundleWriter w("bench");
        // 1 000 texts of 1 to 8 KiB, Lua-like (compressible).
        const char* words[] = {"local ", "function ", "end\n", "return ", "self.",
                               "if ",    "then ",     "nil ",  "= ",      "()"};
        for (int i = 0; i < 1000; ++i) {
            std::string text;
            // The target is 1024 to 8191 bytes; whole words are appended, so a text can pass it by
            // up to 8 bytes (one byte short, then "function ").
            size_t size = 1024 + rng() % (7 * 1024);
            while (text.size() < size)
                text += words[rng() % 10];
            bytes += text.size();
            w.Add("script" + std::to_string(i) + ".lua", engine::AssetKind::TextAsset, engine::ToBytes(text),
                  "script" + std::to_string(i) + ".lua.bytes");
        }
        w.Write(bundle);
    }
    ~Fixture() { fs::remove_all(dir); }
};

Fixture& F() {
    static Fixture f;
    return f;
}

void BM_LibzipInflateAll(benchmark::State& state) {
    Fixture& f = F();
    for (auto _ : state) {
        engine::Bytes file = engine::files::ReadAllBytes(f.bundle);
        zip_error_t error;
        zip_error_init(&error);
        // The 0 leaves the buffer with file, so file must outlive the archive that reads from it.
        zip_source_t* source = zip_source_buffer_create(file.data(), file.size(), 0, &error);
        zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
        if (!archive) {
            state.SkipWithError("libzip cannot open the bundle");
            return;
        }
        zip_int64_t n = zip_get_num_entries(archive, 0);
        std::vector<engine::Bytes> entries;
        entries.reserve(static_cast<size_t>(n));
        for (zip_int64_t i = 0; i < n; ++i) {
            zip_stat_t st;
            zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st);
            // st.size is the uncompressed size, so one read has room for the whole entry.
            engine::Bytes data(st.size);
            zip_file_t* entry = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
            zip_fread(entry, data.data(), data.size());
            zip_fclose(entry);
            entries.push_back(std::move(data));
        }
        benchmark::DoNotOptimize(entries.data());
        // Closes the archive without writing anything back, while file is still alive.
        zip_discard(archive);
        zip_error_fini(&error);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes));
}

void BM_BundleLoadAll(benchmark::State& state) {
    Fixture& f = F();
    for (auto _ : state) {
        engine::AssetBundle* b = engine::AssetBundle::OpenFile(f.bundle);
        std::vector<engine::Asset*> all = b->LoadAll();
        // A partial load would do less work and look faster, so it ends the benchmark with an
        // error.
        if (all.size() != 1000) {
            state.SkipWithError("the bundle did not load 1 000 assets");
            return;
        }
        benchmark::DoNotOptimize(all.data());
        // Unloading is inside the timed loop, as the baseline's clean-up is.
        b->Unload(true);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes));
}

}  // namespace

// Wall-clock time also counts waiting on the file, which CPU time would miss.
BENCHMARK(BM_LibzipInflateAll)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BundleLoadAll)->Unit(benchmark::kMillisecond)->UseRealTime();
int main(int argc, char** argv) {
    return bench::Run(argc, argv, {{"BM_BundleLoadAll", "BM_LibzipInflateAll"}});
}

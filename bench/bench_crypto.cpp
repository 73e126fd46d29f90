// Crypto hot paths against their baselines in the same run:
//   MD5 of a 200 MB file (Md5File) against the md5sum tool over the same file;
//   AES-256-ECB of 1 MB through a kept key schedule against memcpy of 1 MB.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "bench/RatioReporter.h"
#include "engine/crypto/Crypto.h"

namespace {

// 200 << 20 is 209,715,200 bytes. It is a whole multiple of kBlockSize, so the write loop stops at
// exactly this size after 200 blocks.
constexpr size_t kFileSize = size_t{200} << 20;
constexpr size_t kBlockSize = size_t{1} << 20;

// The 200 MB file, written once in a fresh temporary folder and removed at exit.
class BigFile {
public:
    BigFile() {
        // mkdtemp overwrites the six X characters in place, so the pattern has to be a mutable
        // string and afterwards holds the real folder name.
        std::string pattern = (std::filesystem::temp_directory_path() / "gh-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        m_dir = pattern;
        m_path = m_dir / "data.bin";
        std::ofstream out(m_path, std::ios::binary | std::ios::trunc);
        std::string block(kBlockSize, '\0');
        // The xorshift state must start non-zero, because zero would only ever produce zero. A
        // fixed seed gives the same file contents in each run.
        uint64_t x = 0x9E3779B97F4A7C15ull;
        for (size_t written = 0; written < kFileSize; written += kBlockSize) {
            // 1 MB divides evenly by 8, so 131,072 steps fill the whole block. x carries on from
            // block to block, so the blocks are not copies of one another.
            for (size_t i = 0; i + 8 <= block.size(); i += 8) {
                x ^= x << 13;
                x ^= x >> 7;
                x ^= x << 17;
                std::memcpy(&block[i], &x, 8);
            }
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
        }
        // Stream errors stick, so this one check also catches a failed open or an earlier failed
        // write.
        if (!out) throw std::runtime_error("cannot write the benchmark file");
    }
    ~BigFile() {
        // With an error_code, a failed removal is reported here and ignored instead of being
        // thrown out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_dir, m_path;
};

const BigFile& File() {
    // Built on the first call, which both MD5 benchmarks make before their timed loops; a run
    // filtered to other benchmarks writes no file.
    static const BigFile file;
    return file;
}

void BM_Md5File_200MB(benchmark::State& state) {
    const auto& path = File().Path();
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::crypto::Md5File(path));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}
BENCHMARK(BM_Md5File_200MB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Md5sumTool_200MB_Baseline(benchmark::State& state) {
    std::string command = "md5sum '" + File().Path().string() + "'";
    for (auto _ : state) {
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe) {
            state.SkipWithError("cannot run md5sum");
            break;
        }
        char line[256] = {};
        benchmark::DoNotOptimize(std::fgets(line, sizeof line, pipe));
        // pclose waits for the tool to exit, so the process's whole life falls inside the timed
        // iteration.
        if (::pclose(pipe) != 0) {
            // SkipWithError only marks the run as failed; the break is what leaves the loop.
            state.SkipWithError("md5sum failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}
// The hashing happens in a child process, whose work this process's CPU time would miss, hence
// wall-clock time here and in the benchmark it is compared with.
BENCHMARK(BM_Md5sumTool_200MB_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime();

const engine::Bytes& Key32() {
    static const engine::Bytes key = engine::crypto::RandomBytes(32);
    return key;
}

void BM_Aes256Ecb_1MB(benchmark::State& state) {
    // Constructed before the loop, so key setup is not timed.
    engine::crypto::Cipher aes(engine::crypto::Algorithm::Aes, engine::crypto::Mode::Ecb, Key32());
    engine::Bytes plain(kBlockSize, 0x5A);
    for (auto _ : state)
        benchmark::DoNotOptimize(aes.Encrypt(plain));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBlockSize));
}
BENCHMARK(BM_Aes256Ecb_1MB);

void BM_Aes256EcbInPlace_1MB(benchmark::State& state) {
    engine::crypto::Cipher aes(engine::crypto::Algorithm::Aes, engine::crypto::Mode::Ecb, Key32());
    engine::Bytes data(kBlockSize, 0x5A);
    for (auto _ : state) {
        aes.EncryptInPlace(data);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBlockSize));
}
BENCHMARK(BM_Aes256EcbInPlace_1MB);

void BM_Memcpy_1MB_Baseline(benchmark::State& state) {
    engine::Bytes from(kBlockSize, 0x5A), to(kBlockSize);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kBlockSize);
        // Nothing reads the copy, so exposing its pointer and then clobbering memory keeps the
        // compiler from dropping the memcpy.
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBlockSize));
}
BENCHMARK(BM_Memcpy_1MB_Baseline);

}  // namespace

int main(int argc, char** argv) {
    // Each pair names a benchmark, then its baseline. The strings repeat the registered function
    // names, so a rename has to be made here too.
    return bench::Run(argc, argv,
                      {{"BM_Md5File_200MB", "BM_Md5sumTool_200MB_Baseline"},
                       {"BM_Aes256Ecb_1MB", "BM_Memcpy_1MB_Baseline"},
                       {"BM_Aes256EcbInPlace_1MB", "BM_Memcpy_1MB_Baseline"}});
}

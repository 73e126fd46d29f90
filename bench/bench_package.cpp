// The encrypted package format against its baselines in the same run, at 1, 10 and 100 MB:
//   AesFast::DecryptInto (fast file into a buffer of the plain length) against memcpy of the same bytes into
//   such a buffer (goal: at least 0.8 of memcpy's throughput);
//   AesFast::Decrypt (the same, returning a new buffer) against memcpy into a new buffer;
//   AesFast::DecryptInPlace (head into bytes 16..1039, every 16th tail byte) against a read-only pass that
//   touches one byte in sixteen;
//   AES-256-ECB over the whole buffer, what the format avoids.
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <random>
#include <string>

#include "bench/RatioReporter.h"
#include "engine/crypto/Crypto.h"
#include "framework/package/AesFast.h"

namespace {

const std::string kKey = "benchmark key text";

// The seed is the size, so a given size yields the same bytes in every run. Random words fill the
// buffer eight bytes at a time; a size that is no multiple of 8 would keep zeros at its end, which
// whole megabytes never do.
struct Package {
    engine::Bytes plain, file;
    explicit Package(size_t n) : plain(n) {
        std::mt19937_64 rng(n);
        for (size_t i = 0; i + 8 <= n; i += 8) {
            uint64_t v = rng();
            std::memcpy(plain.data() + i, &v, 8);
        }
        file = AesFast::Encrypt(plain, kKey);
    }
};

// Builds each size on first use and hands the same package to every benchmark, so encryption stays
// out of the timed loops. The packages are never freed and the references stay valid; callers must
// not change them.
const Package& Of(size_t n) {
    static std::map<size_t, Package*> cache;
    auto& p = cache[n];
    if (!p) p = new Package(n);
    return *p;
}

size_t Size(const benchmark::State& state) {
    // The argument counts megabytes of plain text: 10 gives 10 << 20 = 10485760 bytes.
    return static_cast<size_t>(state.range(0)) << 20;
}

void BM_Memcpy(benchmark::State& state) {
    const Package& p = Of(Size(state));
    // The file is 16 bytes longer than its plain text, so source and length both skip the first
    // 16.
    engine::Bytes out(p.file.size() - 16);
    for (auto _ : state) {
        std::memcpy(out.data(), p.file.data() + 16, out.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * out.size()));
}

void BM_AesFastDecryptInto(benchmark::State& state) {
    const Package& p = Of(Size(state));
    engine::Bytes out(p.file.size() - 16);
    for (auto _ : state) {
        AesFast::DecryptInto(p.file, kKey, out);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    // Each pass overwrites the buffer, so one comparison after the loop checks the last result
    // without adding to the time.
    if (out != p.plain) state.SkipWithError("wrong plain text");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * out.size()));
}

void BM_MemcpyIntoNewBuffer(benchmark::State& state) {
    const Package& p = Of(Size(state));
    for (auto _ : state) {
        // Allocation, copy and release all fall inside the timed loop, matching the buffer that
        // Decrypt returns.
        engine::Bytes out(p.file.begin() + 16, p.file.end());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * (p.file.size() - 16)));
}

void BM_AesFastDecrypt(benchmark::State& state) {
    const Package& p = Of(Size(state));
    for (auto _ : state) {
        engine::Bytes out = AesFast::Decrypt(p.file, kKey);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * p.plain.size()));
}

void BM_TouchOneIn16(benchmark::State& state) {
    const Package& p = Of(Size(state));
    for (auto _ : state) {
        uint8_t x = 0;
        // The tail starts at 16 + 1024 = 1040. For 1 MB of plain text the file has 1048592 bytes,
        // so 65472 of them are read.
        for (size_t i = 1040; i < p.file.size(); i += 16)
            x ^= p.file[i];
        benchmark::DoNotOptimize(x);
    }
    // Counts the full plain size although few bytes are touched, so that the rate compares with
    // the in-place decryption, which counts the same.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * p.plain.size()));
}

void BM_AesFastDecryptInPlace(benchmark::State& state) {
    const Package& p = Of(Size(state));
    // A private copy, because decrypting in place destroys its input and the cached file is
    // shared.
    engine::Bytes work = p.file;
    for (auto _ : state) {
        std::span<uint8_t> plain = AesFast::DecryptInPlace(work, kKey);
        benchmark::DoNotOptimize(plain.data());
        state.PauseTiming();
        // Back to the file: the head again, and the tail masked again (the mask is an XOR).
        uint8_t mask[512];
        // The mask is every second byte of the 1024-byte plain head, from plain[0] to plain[1022].
        // It comes from the cached plain text, so it doesn't depend on the state of the work
        // buffer.
        for (int j = 0; j < 512; ++j)
            mask[j] = p.plain[2 * j];
        AesFast::Unmask(std::span<uint8_t>(work).subspan(16), 1024, 0, mask);
        // Restores the first 16 bytes and the 1024 of the head, 1040 in all; without this the next
        // pass would decrypt plain text.
        std::memcpy(work.data(), p.file.data(), 1040);
        state.ResumeTiming();
    }
    // The head has just been copied back, so this comparison tests the tail: it matches only if
    // decryption and the second XOR cancel out.
    if (work != p.file) state.SkipWithError("the file was not restored");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * p.plain.size()));
}

void BM_AesEcbWholeBuffer(benchmark::State& state) {
    const Package& p = Of(Size(state));
    engine::crypto::Cipher cipher(engine::crypto::Algorithm::Aes, engine::crypto::Mode::Ecb,
                                  engine::AsBytes(std::string(32, 'k')));
    engine::Bytes work(p.file.size() / 16 * 16);
    for (auto _ : state) {
        // Renews the input inside the timed loop, so the figure includes one copy. The key is
        // unrelated to the package and the output is meaningless; only the cost of the cipher over
        // every block matters.
        std::memcpy(work.data(), p.file.data(), work.size());
        cipher.DecryptInPlace(work);
        benchmark::DoNotOptimize(work.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * work.size()));
}

}  // namespace

BENCHMARK(BM_Memcpy)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AesFastDecryptInto)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyIntoNewBuffer)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AesFastDecrypt)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TouchOneIn16)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AesFastDecryptInPlace)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AesEcbWholeBuffer)->Arg(10)->Unit(benchmark::kMicrosecond);
int main(int argc, char** argv) {
    // The pairs name benchmarks by string, so renaming a function above means changing it here as
    // well.
    return bench::Run(argc, argv,
                      {{"BM_AesFastDecryptInto", "BM_Memcpy"},
                       {"BM_AesFastDecrypt", "BM_MemcpyIntoNewBuffer"},
                       {"BM_AesFastDecryptInPlace", "BM_TouchOneIn16"},
                       {"BM_AesEcbWholeBuffer", "BM_Memcpy"}});
}

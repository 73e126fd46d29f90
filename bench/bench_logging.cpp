// One log line on the caller's side, in the same run:
//   VAvivozozo::Log::Info of a 100-byte line through the default helper, the engine log and the file logger's
//   hook into our library (XLog_Write only copies it into memory), against spdlog's asynchronous file logger
//   writing the same line (goal: no slower; with its default blocking queue and with the non-blocking one
//   that drops the oldest line, as ours drops past its bound), and against a memcpy of the line into a ring
//   buffer (the floor); XLog_Write alone; XLog_appender_flush_sync with 1 MiB buffered against write(2) +
//   fdatasync of 1 MiB (the pause path); Log::Info with no helper installed against an empty loop ("one
//   test").
// Lines written per second under a flood, on both sides: 100 000 lines (about 10 MB, more than our bound of
// 4 MiB) written as fast as the caller can, then waited for until every line kept is in the file and the file
// on disk (one fdatasync on each side). Items are the lines that reached the file, so a side that drops lines
// counts only those it wrote; "dropped" is the share of the flood that was dropped. Ours against spdlog's
// asynchronous logger that blocks (keeps every line) and the one that drops the oldest line.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spdlog/async.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "bench/RatioReporter.h"
#include "engine/device/Device.h"
#include "framework/Secrets.h"
#include "framework/log/DefaultLogHelper.h"
#include "framework/log/Log.h"
#include "framework/sdk/xlog/Logger.h"
#include "framework/sdk/xlog/XLogDll.h"
#include "native/xlog/Crypto.h"
#include "native/xlog/Writer.h"
#include "native/xlog/xlog.h"

namespace {

const std::string kLine =
    std::string("level 12 loaded: bundle ui_main, 17 assets, 3 dependencies, ") + std::string(100 - 61, 'x');

struct Setup {
    std::string root;
    std::shared_ptr<spdlog::logger> spd;    // blocks the caller while its queue is full (the default)
    std::shared_ptr<spdlog::logger> spdNb;  // never blocks: drops the oldest queued line instead
    Setup() {
        std::string pattern = (std::filesystem::temp_directory_path() / "gh-bench-log-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        root = pattern;
        engine::ResetDevice(root);
        auto pair = xlog::KeyPair::Generate();
        VAvivozozo::Secrets::Set(VAvivozozo::Secrets::kXLogPublicKey, xlog::HexKey(pair->publicKey));
        KVPublic::XLog::XLogDll::RegisterBuiltin();
        VAvivozozo::Log::SetLogHelper(std::make_shared<VAvivozozo::DefaultLogHelper>());
        spdlog::init_thread_pool(8192, 1);
        spd = spdlog::basic_logger_mt<spdlog::async_factory>("bench", root + "/spdlog.txt", true);
        spdNb = spdlog::create_async_nb<spdlog::sinks::basic_file_sink_mt>("bench-nb",
                                                                           root + "/spdlog-nb.txt", true);
    }
    ~Setup() {
        spdlog::shutdown();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

Setup& S() {
    static Setup s;
    return s;
}

void BM_FacadeLine(benchmark::State& state) {
    S();
    for (auto _ : state)
        VAvivozozo::Log::Info(kLine);
    state.SetItemsProcessed(state.iterations());
}

void BM_XLogWrite(benchmark::State& state) {
    S();
    const std::string entry = kLine + "\n";
    for (auto _ : state)
        XLog_Write(2, entry.c_str());
    state.SetItemsProcessed(state.iterations());
}

void BM_SpdlogAsyncLine(benchmark::State& state) {
    auto& logger = *S().spd;
    for (auto _ : state)
        logger.info(kLine);
    state.SetItemsProcessed(state.iterations());
}

void BM_SpdlogAsyncNonBlockingLine(benchmark::State& state) {
    auto& logger = *S().spdNb;
    for (auto _ : state)
        logger.info(kLine);
    state.SetItemsProcessed(state.iterations());
}

void BM_RingMemcpy(benchmark::State& state) {
    static char ring[1 << 20];
    size_t at = 0;
    for (auto _ : state) {
        if (at + kLine.size() > sizeof ring) at = 0;
        std::memcpy(ring + at, kLine.data(), kLine.size());
        at += kLine.size();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

// The pause path: a writer of its own with 1 MiB buffered, then the synchronous flush.
void BM_FlushSync1MiB(benchmark::State& state) {
    const std::string folder = S().root + "/flush";
    xlog::WriterOptions o;
    o.folder = folder;
    o.interval = 3600;
    o.blockThreshold = 8u << 20;
    xlog::Writer w(o);
    for (auto _ : state) {
        state.PauseTiming();
        for (size_t bytes = 0; bytes < (1u << 20); bytes += kLine.size() + 13)
            w.Write(2, kLine);
        state.ResumeTiming();
        w.FlushSync();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) << 20);
}

void BM_WriteFdatasync1MiB(benchmark::State& state) {
    const std::string path = S().root + "/plain.bin";
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    std::string block(1u << 20, 'x');
    for (auto _ : state) {
        if (::write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size()))
            state.SkipWithError("write");
        ::fdatasync(fd);
    }
    ::close(fd);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) << 20);
}

void BM_InfoWithoutHelper(benchmark::State& state) {
    S();
    auto helper = VAvivozozo::Log::LogHelper();
    VAvivozozo::Log::SetLogHelperForTest(nullptr);
    for (auto _ : state)
        for (int i = 0; i < 1000; ++i)
            VAvivozozo::Log::Info("x");
    VAvivozozo::Log::SetLogHelperForTest(helper);
    state.SetItemsProcessed(state.iterations() * 1000);
}

void BM_EmptyLoop(benchmark::State& state) {
    for (auto _ : state)
        for (int i = 0; i < 1000; ++i)
            benchmark::DoNotOptimize(i);
    state.SetItemsProcessed(state.iterations() * 1000);
}

// ---- a flood, counted in lines that reached the file

constexpr int kFlood = 100000;

void Flood(benchmark::State& state, uint64_t written, uint64_t dropped) {
    state.SetItemsProcessed(static_cast<int64_t>(written));
    state.counters["dropped"] = static_cast<double>(dropped) / static_cast<double>(written + dropped);
}

void BM_XLogFloodWritten(benchmark::State& state) {
    xlog::WriterOptions o;
    o.folder = S().root + "/flood-xlog";
    xlog::Writer w(o);
    uint64_t dropped = 0;
    for (auto _ : state) {
        uint64_t before = w.Dropped();
        for (int i = 0; i < kFlood; ++i)
            w.Write(2, kLine);
        w.FlushSync();
        dropped += w.Dropped() - before;
    }
    Flood(state, state.iterations() * kFlood - dropped, dropped);
}

// Counts the lines that reached it, and the flushes: behind the file sink, it sees a line once the file sink
// has written it, and a flush once the file sink has flushed.
class CountingSink : public spdlog::sinks::base_sink<std::mutex> {
public:
    std::atomic<uint64_t> lines{0};
    std::atomic<uint64_t> flushes{0};

protected:
    void sink_it_(const spdlog::details::log_msg&) override { lines.fetch_add(1, std::memory_order_release); }
    void flush_() override { flushes.fetch_add(1, std::memory_order_release); }
};

void SpdlogFlood(benchmark::State& state, spdlog::async_overflow_policy policy, const char* name) {
    S();
    const std::string path = S().root + "/" + name + ".txt";
    auto counter = std::make_shared<CountingSink>();
    auto logger = std::make_shared<spdlog::async_logger>(
        name,
        spdlog::sinks_init_list{std::make_shared<spdlog::sinks::basic_file_sink_mt>(path, true), counter},
        spdlog::thread_pool(), policy);
    auto pool = spdlog::thread_pool();
    while (pool->queue_size() != 0)  // what earlier benchmarks left queued
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    uint64_t dropped = 0;
    for (auto _ : state) {
        uint64_t lines = counter->lines.load(), overruns = pool->overrun_counter(),
                 flushes = counter->flushes;
        for (int i = 0; i < kFlood; ++i)
            logger->info(kLine);
        // Every line either written or dropped, then the file flushed and on disk.
        while (counter->lines.load(std::memory_order_acquire) - lines + (pool->overrun_counter() - overruns) <
               static_cast<uint64_t>(kFlood))
            std::this_thread::yield();
        logger->flush();
        while (counter->flushes.load(std::memory_order_acquire) == flushes)
            std::this_thread::yield();
        int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        ::fdatasync(fd);
        ::close(fd);
        dropped += pool->overrun_counter() - overruns;
    }
    Flood(state, state.iterations() * kFlood - dropped, dropped);
}

void BM_SpdlogFloodWritten(benchmark::State& state) {
    SpdlogFlood(state, spdlog::async_overflow_policy::block, "flood-spdlog");
}

void BM_SpdlogNonBlockingFloodWritten(benchmark::State& state) {
    SpdlogFlood(state, spdlog::async_overflow_policy::overrun_oldest, "flood-spdlog-nb");
}

}  // namespace

BENCHMARK(BM_FacadeLine);
BENCHMARK(BM_XLogWrite);
BENCHMARK(BM_SpdlogAsyncLine);
BENCHMARK(BM_SpdlogAsyncNonBlockingLine);
BENCHMARK(BM_RingMemcpy);
BENCHMARK(BM_FlushSync1MiB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriteFdatasync1MiB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InfoWithoutHelper);
BENCHMARK(BM_EmptyLoop);
BENCHMARK(BM_XLogFloodWritten)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SpdlogFloodWritten)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SpdlogNonBlockingFloodWritten)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    return bench::Run(argc, argv,
                      {
                          {"BM_FacadeLine", "BM_SpdlogAsyncLine"},
                          {"BM_FacadeLine", "BM_SpdlogAsyncNonBlockingLine"},
                          {"BM_FacadeLine", "BM_RingMemcpy"},
                          {"BM_XLogWrite", "BM_SpdlogAsyncNonBlockingLine"},
                          {"BM_XLogWrite", "BM_RingMemcpy"},
                          {"BM_FlushSync1MiB", "BM_WriteFdatasync1MiB"},
                          {"BM_InfoWithoutHelper", "BM_EmptyLoop"},
                          {"BM_XLogFloodWritten", "BM_SpdlogFloodWritten"},
                          {"BM_XLogFloodWritten", "BM_SpdlogNonBlockingFloodWritten"},
                      });
}

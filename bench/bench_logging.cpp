// One log line on the caller's side, in the same run:
//   VAvivozozo::Log::Info of a 100-byte line through the default helper, the engine log and the file logger's
//   hook into our library (XLog_Write only copies it into memory), against spdlog's asynchronous file logger
//   writing the same line (goal: no slower; with its default blocking queue and with the non-blocking one
//   that drops the oldest line, as ours drops past its bound), and against a memcpy of the line into a ring
//   buffer (the floor); XLog_Write alone; XLog_appender_flush_sync with 1 MiB buffered against write(2) +
//   fdatasync of 1 MiB (the pause path); Log::Info with no helper installed against an empty loop ("one
//   test").
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spdlog/async.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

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
BENCHMARK_MAIN();

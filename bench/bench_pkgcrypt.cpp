// pkgcrypt decrypt of a 100 MB and a 1 GB package file, in place, against `cp FILE COPY && sync COPY` of the
// same bytes: both durable on disk when they end, both started as programs (the start of a process counts on
// both sides). "vs_cp_sync" is our time over the baseline's (1 = as fast; the goal is at most 1.2);
// "peak_rss_mib" is the tool's peak resident memory, its own high-water mark read as it exits (the goal:
// under 16 MiB at any size). The decryption runs traced for that, which costs nothing between its start and
// its end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

struct Run {
    bool ok = false;
    double seconds = 0;
    double peakMib = 0;  // the program's own peak (VmHWM just before it exits); 0 when not asked for
};

double HighWaterMib(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return static_cast<double>(std::stoll(line.substr(6))) / 1024.0;
    return 0;
}

// Runs a program with its output discarded. With `peak`, the program runs traced so that it stops once as it
// exits, while its memory is still there to read: the kernel's own count for a finished child (wait4's
// ru_maxrss) would also hold the size of this process, which the child starts as.
Run Measure(const std::vector<std::string>& argv, bool peak = false) {
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const auto t0 = Clock::now();
    const pid_t pid = ::fork();
    if (pid < 0) return {};
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        if (peak) ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    Run run;
    int status = 0;
    for (;;) {
        if (::waitpid(pid, &status, 0) != pid) return run;
        if (!WIFSTOPPED(status)) break;
        int signal = WSTOPSIG(status);
        if (signal == SIGTRAP && (status >> 16) == PTRACE_EVENT_EXIT) {
            run.peakMib = HighWaterMib(pid);
            signal = 0;
        } else if (signal == SIGTRAP && run.peakMib == 0) {
            // Stopped at the start of the program: stop it once more at its exit.
            ::ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL);
            signal = 0;
        }
        ::ptrace(PTRACE_CONT, pid, nullptr, signal);
    }
    run.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

const std::string kTool = std::string(GH_BINARY_DIR) + "/bin/pkgcrypt";

void BM_PkgcryptDecrypt(benchmark::State& state) {
    const size_t size = static_cast<size_t>(state.range(0)) << 20;
    const fs::path dir = fs::temp_directory_path() / ("gh-bench-pkgcrypt-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string file = (dir / "package.bytes").string(), copy = (dir / "copy.bytes").string();
    {
        // Content that does not repeat within a mask turn, written in pieces.
        std::vector<uint8_t> piece(1 << 20);
        uint64_t x = 88172645463325252ull;
        FILE* f = std::fopen(file.c_str(), "wb");
        for (size_t done = 0; f && done < size; done += piece.size()) {
            for (size_t i = 0; i + 8 <= piece.size(); i += 8) {
                x ^= x << 13, x ^= x >> 7, x ^= x << 17;
                std::memcpy(piece.data() + i, &x, 8);
            }
            std::fwrite(piece.data(), 1, std::min(piece.size(), size - done), f);
        }
        if (f) std::fclose(f);
    }
    if (!Measure({kTool, "encrypt", "-q", "--key", "benchmark key", file}).ok) {
        state.SkipWithError("pkgcrypt encrypt failed");
        fs::remove_all(dir);
        return;
    }
    double ours = 0, theirs = 0, peak = 0;
    for (auto _ : state) {
        const Run baseline =
            Measure({"/bin/sh", "-c", "cp '" + file + "' '" + copy + "' && sync '" + copy + "'"});
        fs::remove(copy);
        const Run run = Measure({kTool, "decrypt", "-q", "--key", "benchmark key", file}, true);
        if (!run.ok || !baseline.ok) {
            state.SkipWithError(run.ok ? "cp && sync failed" : "pkgcrypt decrypt failed");
            break;
        }
        state.SetIterationTime(run.seconds);
        ours += run.seconds;
        theirs += baseline.seconds;
        peak = std::max(peak, run.peakMib);
        // Back to the package for the next round (not timed).
        state.PauseTiming();
        const bool again = Measure({kTool, "encrypt", "-q", "--key", "benchmark key", file}).ok;
        state.ResumeTiming();
        if (!again) {
            state.SkipWithError("pkgcrypt encrypt failed");
            break;
        }
    }
    fs::remove_all(dir);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
    if (theirs > 0) state.counters["vs_cp_sync"] = ours / theirs;
    state.counters["peak_rss_mib"] = peak;
}
BENCHMARK(BM_PkgcryptDecrypt)->Arg(100)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PkgcryptDecrypt)->Arg(1024)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::Run(argc, argv, {});  // its ratio to `cp && sync` is the counter vs_cp_sync
}

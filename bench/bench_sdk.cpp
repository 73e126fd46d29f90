// SDK costs:
// - reading a 1 MB word list through PubFileLoader::ReadByWww against a plain read of the same file;
// - uploading a 10 MB log file through OLUpload (the form built in memory, posted by the HTTP helper, frames
//   stepped until the completion) against the curl program posting the same multipart form to the same
//   loopback server; "vs_curl" is curl's time over ours (1 = as fast), "peak_rss_mb" the process's peak.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "bench/RatioReporter.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/device/Device.h"
#include "engine/io/Files.h"
#include "framework/sdk/PubFileLoader.h"
#include "framework/sdk/PubInterfaceMgr.h"
#include "framework/sdk/olpush/Logic.h"
#include "framework/sdk/olpush/OLUpload.h"
#include "testkit/HttpServer.h"
#include "testkit/framework/StandInPub.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// Scratch folder for the whole run. The process id in its name keeps two concurrent runs apart.
// The device is reset to it, and the subfolders that the benchmarks write into are created up
// front.
struct Root {
    fs::path dir = fs::temp_directory_path() / ("gh-bench-sdk-" + std::to_string(::getpid()));
    Root() {
        engine::ResetDevice(dir.string());
        fs::create_directories(dir / "persistent/PubData/ban");
        fs::create_directories(dir / "persistent/logfile");
    }
    ~Root() { fs::remove_all(dir); }
};

// Built on first use and kept until the program exits, so the benchmarks share one folder and its
// removal comes after the last of them.
Root& R() {
    static Root r;
    return r;
}

// The fixed seed gives the same text on every run, keeping results comparable. About one character
// in 11 is a newline, so lines average some ten letters.
std::string RandomText(size_t size, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(size, '\0');
    for (auto& c : s)
        c = static_cast<char>(rng() % 11 == 0 ? '\n' : 'a' + rng() % 26);
    return s;
}

// ---------------------------------------------------------------- data files

const std::string& WordList() {
    // The file is written once, on the first call. Both readers call this before their timing
    // loop, so the write is never measured.
    static const std::string path = [] {
        std::string p = (R().dir / "persistent/PubData/ban/words.txt").string();
        engine::files::WriteAllText(p, RandomText(1 << 20, 3));
        return p;
    }();
    return path;
}

void BM_ReadByWww(benchmark::State& state) {
    const std::string& path = WordList();
    for (auto _ : state)
        benchmark::DoNotOptimize(KVPublic::PubFileLoader::ReadByWww(path));
    // The shift multiplies by 1 MiB and has to match the size written in WordList: 1000 iterations
    // count as 1,048,576,000 bytes.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) << 20);
}
BENCHMARK(BM_ReadByWww)->Unit(benchmark::kMicrosecond);

// Baseline: one read of the whole file.
void BM_PlainRead(benchmark::State& state) {
    const std::string& path = WordList();
    for (auto _ : state) {
        FILE* f = std::fopen(path.c_str(), "rb");
        // Allocated and zero-filled on each pass, so the baseline also pays for a fresh string.
        std::string data(1 << 20, '\0');
        size_t n = std::fread(data.data(), 1, data.size(), f);
        std::fclose(f);
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) << 20);
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------- log upload

constexpr size_t kLogSize = 10u << 20;

// Linux gives ru_maxrss in kilobytes. It is a lifetime high-water mark that never falls, so
// earlier benchmarks in the process count too; the curl child does not.
double PeakRssMb() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// Seconds for curl to post the same form, by its own clock; < 0 on failure.
double CurlSeconds(const std::string& url, const std::string& file) {
    // The reply body goes to /dev/null, leaving the time as the only text on the pipe.
    const std::string command =
        "curl -s -o /dev/null -w '%{time_total}' -F 'files=@" + file +
        "' -F code=gate -F passport=p -F uid=1 -F script_version=1.0.0 "
        "-F engine_version=1.4.2 -F key=k -F platform=2 -F net_segment=n -F push=0 -F url=u " +
        url;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return -1;
    double seconds = -1;
    int fields = std::fscanf(p, "%lf", &seconds);
    int status = ::pclose(p);
    // Both checks are needed, as curl can print a time even when the transfer failed.
    return fields == 1 && status == 0 ? seconds : -1;
}

void BM_LogUpload(benchmark::State& state) {
    std::string file = (R().dir / "persistent/logfile/log_20240101.xlog").string();
    engine::files::WriteAllText(file, RandomText(kLogSize, 5));
    testkit::HttpServer server;
    server.Start();
    server.Answer("/api/game/gameuploadfile", {.body = "ok"});

    engine::Player player;
    player.Scenes().Register("Main", nullptr);
    player.Boot();
    nettest::StandInPub pub;  // answering as the form curl posts
    pub.gate = "gate";
    pub.roleId = 1;
    // A raw pointer to a local, so it is set back to null before this function ends.
    KVPublic::PubInterfaceMgr::GetInstance().SetPubInterface(&pub);
    auto& upload = KVPublic::OLPush::OLUpload::GetInstance();
    upload.OL_URL = server.BaseUrl();
    KVPublic::OLPush::Logic::GetInstance().OL_TOKEN = "ABCDEFGH12345678";
    size_t answered = 0;
    // Completion is recognised by this exact log message. The lambda holds a reference to the
    // local counter, hence the unsubscribe after the loop.
    engine::log::Token token = engine::log::Subscribe(
        [&](const std::string& m, const std::string&, engine::log::Type) { answered += m == "发送回传"; });

    double ours = 0, curl = 0;
    for (auto _ : state) {
        size_t before = answered;
        auto t0 = Clock::now();
        upload.Send2OL("passport", file, 0);
        // Frames are stepped without sleeping, each advancing game time by 1 ms; the 30 s limit is
        // real time and stops a lost reply from hanging the run.
        while (answered == before && Clock::now() - t0 < std::chrono::seconds(30))
            player.Step(1.0 / 1000);
        double s = std::chrono::duration<double>(Clock::now() - t0).count();
        double c = CurlSeconds(server.Url("/api/game/gameuploadfile"), file);
        server.ClearRequests();
        if (answered == before || c < 0) {
            state.SkipWithError(answered == before ? "no completion" : "curl failed");
            // Leaves the loop rather than the function, so the cleanup below still runs.
            break;
        }
        // Summed only once both sides have succeeded, so the two totals cover the same iterations.
        ours += s;
        curl += c;
        state.SetIterationTime(s);
    }
    engine::log::Unsubscribe(token);
    KVPublic::PubInterfaceMgr::GetInstance().SetPubInterface(nullptr);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kLogSize));
    // No ratio when the first iteration failed. With curl at 0.20 s and ours at 0.25 s it is 0.8,
    // meaning ours is slower.
    if (ours > 0) state.counters["vs_curl"] = curl / ours;
    state.counters["peak_rss_mb"] = PeakRssMb();
}
// Manual time reports the upload alone, although curl runs inside the same iteration.
BENCHMARK(BM_LogUpload)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    // Only the read pair is listed here; the upload computes its own ratio as a counter.
    return bench::Run(argc, argv, {{"BM_ReadByWww", "BM_PlainRead"}});
}

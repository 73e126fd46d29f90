// The update pipeline's worker jobs against the command-line tools, in the same run:
// - a 200 MB loopback download through VAvivozozo::HttpDownloader (its 64 KiB buffer into a temporary file
//   renamed into place) against `curl -o` of the same address into a file, curl timed by its own clock
//   without its start-up (goal: at least 0.9x curl's throughput); and, with the digest check (a second pass
//   over the file), against `curl -o` followed by `md5sum`;
// - the extraction of a package of 5 000 files through VAvivozozo::Decompressor against `unzip -o -q` of the
//   same archive (goal: no slower). The decompressor makes the files durable (one sync of the file system)
//   before it reports completion and unzip does not, so a second baseline, `unzip && sync -f`, does as much.
// Each job is polled as the main thread does; its completion is seen within 1 ms. "vs_<tool>" is the tool's
// time over ours: 1 means as fast, above 1 faster.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "bench/RatioReporter.h"
#include "boot/update/Decompressor.h"
#include "boot/update/HttpDownloader.h"
#include "engine/crypto/Crypto.h"
#include "engine/io/Zip.h"
#include "engine/text/Text.h"
#include "testkit/HttpServer.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kDownloadSize = 200u << 20;
constexpr int kPackageFiles = 5000;

struct Fixture {
    fs::path dir = fs::temp_directory_path() / ("gh-bench-update-" + std::to_string(::getpid()));
    testkit::HttpServer server;
    std::string url;
    std::string md5;
    fs::path archive = dir / "k27.zip";
    uint64_t archiveBytes = 0;

    Fixture() {
        fs::create_directories(dir);
        server.Start();
        std::string body(kDownloadSize, '\0');
        std::mt19937_64 rng(11);
        for (std::size_t i = 0; i + 8 <= body.size(); i += 8) {
            std::uint64_t v = rng();
            std::memcpy(&body[i], &v, 8);
        }
        md5 = engine::text::HexUpper(engine::crypto::Md5(engine::AsBytes(body)));
        server.Answer("/main.27.obb", testkit::Reply{.body = std::move(body)});
        url = server.Url("/main.27.obb");

        // 5 000 bundle-sized files of 1 to 8 KiB in 50 folders, text-like so that they deflate.
        std::mt19937 small(7);
        engine::zip::Writer w;
        for (int i = 0; i < kPackageFiles; ++i) {
            std::string data(1024 + small() % (7 * 1024), '\0');
            for (auto& c : data)
                c = static_cast<char>('a' + small() % 16);
            w.AddFile("abs/" + std::to_string(i % 50) + "/bundle" + std::to_string(i), data);
            archiveBytes += data.size();
        }
        w.Write(archive);
    }
    ~Fixture() {
        server.Stop();
        fs::remove_all(dir);
    }
};

Fixture& F() {
    static Fixture f;
    return f;
}

// Seconds for a shell command, or < 0 when it fails.
double ToolSeconds(const std::string& command) {
    auto t0 = Clock::now();
    if (std::system(command.c_str()) != 0) return -1;
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Seconds for one download through the downloader, or < 0 when it fails.
double DownloaderSeconds(const std::string& md5, const fs::path& target) {
    fs::remove(target);
    auto t0 = Clock::now();
    VAvivozozo::HttpDownloader d(VAvivozozo::PackageInfo("main.27.obb", F().url, target.string(), md5));
    d.Start();
    while (!d.Complete())
        std::this_thread::sleep_for(1ms);
    double s = std::chrono::duration<double>(Clock::now() - t0).count();
    return d.Error().empty() && fs::file_size(target) == kDownloadSize ? s : -1;
}

// Seconds of curl's own transfer into `target` by its clock (request to the last byte written; its process
// start-up not counted), or < 0 when it fails.
double CurlTransferSeconds(const std::string& url, const fs::path& target) {
    const std::string command = "curl -s -f -o '" + target.string() + "' -w '%{time_total}' '" + url + "'";
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return -1;
    double seconds = -1;
    if (std::fscanf(p, "%lf", &seconds) != 1) seconds = -1;
    return ::pclose(p) == 0 ? seconds : -1;
}

// state.range(0): 0 without the digest check (against curl -o), 1 with it (against curl -o, then md5sum).
// Timed on both sides: the request to the file in place, by each side's own clock; curl's start-up is not
// counted, md5sum's (about a millisecond beside the 200 MB) is.
void BM_DownloadVsCurl(benchmark::State& state) {
    Fixture& f = F();
    const bool digest = state.range(0) != 0;
    const fs::path ours = f.dir / "ours" / "main.27.obb";
    const fs::path theirs = f.dir / "curl.obb";
    fs::create_directories(ours.parent_path());
    const std::string md5sum = "md5sum '" + theirs.string() + "' > /dev/null";
    double sumOurs = 0, sumTool = 0;
    for (auto _ : state) {
        double s = DownloaderSeconds(digest ? f.md5 : std::string(), ours);
        fs::remove(theirs);
        double c = CurlTransferSeconds(f.url, theirs);
        if (c >= 0 && digest) {
            double m = ToolSeconds(md5sum);
            c = m < 0 ? -1 : c + m;
        }
        if (s < 0 || c < 0) {
            state.SkipWithError(s < 0 ? "the download failed" : "curl failed");
            return;
        }
        sumOurs += s;
        sumTool += c;
        state.SetIterationTime(s);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kDownloadSize));
    state.counters[digest ? "vs_curl_md5sum" : "vs_curl"] = sumTool / sumOurs;
    state.SetLabel("timed: request to file in place; curl by its own clock");
}
BENCHMARK(BM_DownloadVsCurl)
    ->ArgName("digest")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The package through the decompressor, each iteration followed by unzip of the same archive into a folder
// of its own, and by unzip followed by a sync of the file system ("vs_unzip_sync"). state.range(0): 0 into
// empty folders (a first install), 1 over the same files already there (a reinstall over an install).
void BM_ExtractVsUnzip(benchmark::State& state) {
    Fixture& f = F();
    const bool over = state.range(0) != 0;
    const fs::path ours = f.dir / "out-ours";
    const fs::path theirs = f.dir / "out-unzip";
    const std::string unzip = "unzip -o -q '" + f.archive.string() + "' -d '" + theirs.string() + "'";
    const std::string unzipSync = unzip + " && sync -f '" + theirs.string() + "'";
    fs::remove_all(ours);
    fs::remove_all(theirs);
    if (over) {
        engine::zip::ExtractAll(f.archive, ours);
        if (ToolSeconds(unzip) < 0) state.SkipWithError("unzip failed");
    }
    double sumOurs = 0, sumTool = 0, sumToolSync = 0;
    for (auto _ : state) {
        if (!over) {
            fs::remove_all(ours);
            fs::remove_all(theirs);
        }
        // Each run starts with nothing of the others' left to write to the disk.
        ::sync();
        auto t0 = Clock::now();
        VAvivozozo::Decompressor d(f.archive.string(), ours.string());
        d.Start();
        while (!d.Complete() && !d.IsError())
            std::this_thread::sleep_for(1ms);
        double s = std::chrono::duration<double>(Clock::now() - t0).count();
        ::sync();
        double c = ToolSeconds(unzip);
        if (!over) fs::remove_all(theirs);
        ::sync();
        double cs = ToolSeconds(unzipSync);
        if (d.IsError() || c < 0 || cs < 0) {
            state.SkipWithError(d.IsError() ? "the extraction failed" : "unzip failed");
            return;
        }
        sumOurs += s;
        sumTool += c;
        sumToolSync += cs;
        state.SetIterationTime(s);
    }
    state.SetItemsProcessed(state.iterations() * kPackageFiles);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.archiveBytes));
    state.counters["vs_unzip"] = sumTool / sumOurs;
    state.counters["vs_unzip_sync"] = sumToolSync / sumOurs;
}
BENCHMARK(BM_ExtractVsUnzip)
    ->ArgName("over")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace

// Each benchmark here times the tool beside our side in every iteration and shows the ratio as its own
// counter.
int main(int argc, char** argv) {
    return bench::Run(argc, argv, {});
}

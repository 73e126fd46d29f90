// HTTP costs:
// - the main thread's cost of one http::Pump() with 0, 1 and 100 WebRequests in flight on slow answers (the
//   baseline is the pump with nothing in flight; the cost should stay flat as requests are added);
// - a 200 MB loopback download through HttpStream against the curl program fetching the same address; both
//   are timed from the request to the last byte, curl by its own clock (its process start-up not counted).
#include "bench/RatioReporter.h"
#include "engine/http/Http.h"
#include "engine/http/HttpStream.h"
#include "engine/http/WebRequest.h"
#include "testkit/HttpServer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

enum Answer { kWaiting = 0, kDripping = 1 };

// Pump cost with state.range(0) requests in flight. Waiting: no answer byte arrives during the measurement.
// Dripping: every answer trickles one byte each 50 ms, so a few sockets turn readable between pumps.
void BM_PumpInFlight(benchmark::State& state) {
    const int inFlight = static_cast<int>(state.range(0));
    const bool drip = state.range(1) == kDripping;
    testkit::HttpServer server(testkit::HttpServer::Options{.threads = 128});
    server.Start();
    testkit::Reply slow{.body = std::string(100000, 'x')};
    if (drip) {
        slow.dripBytes = 1;
        slow.dripEvery = 50ms;
    } else {
        slow.stallBeforeHead = 600s;
    }
    server.Answer("/slow", slow);

    std::vector<std::shared_ptr<engine::WebRequest>> requests;
    for (int i = 0; i < inFlight; ++i) {
        auto r = engine::WebRequest::Get(server.Url("/slow"));
        r->StallTimeout(std::chrono::hours(1));
        r->Send();
        requests.push_back(std::move(r));
    }
    // Until every request has reached the server and waits for its answer.
    auto start = Clock::now();
    while (server.Requests().size() < static_cast<std::size_t>(inFlight) && Clock::now() - start < 20s) {
        engine::http::Pump();
        std::this_thread::sleep_for(1ms);
    }
    if (server.Requests().size() < static_cast<std::size_t>(inFlight)) {
        state.SkipWithError("requests did not reach the server");
        return;
    }
    for (int i = 0; i < 20; ++i)
        engine::http::Pump();

    for (auto _ : state)
        engine::http::Pump();

    state.counters["in_flight"] = static_cast<double>(engine::http::InFlight());
    requests.clear();
    server.Stop();
}
BENCHMARK(BM_PumpInFlight)
    ->ArgNames({"requests", "dripping"})
    ->Args({0, kWaiting})
    ->Args({1, kWaiting})
    ->Args({100, kWaiting})
    ->Args({1, kDripping})
    ->Args({100, kDripping});

constexpr std::size_t kDownloadSize = 200u << 20;

testkit::HttpServer& DownloadServer() {
    static testkit::HttpServer* server = [] {
        auto* s = new testkit::HttpServer();
        s->Start();
        std::string body(kDownloadSize, '\0');
        std::mt19937_64 rng(11);
        for (std::size_t i = 0; i + 8 <= body.size(); i += 8) {
            std::uint64_t v = rng();
            std::memcpy(&body[i], &v, 8);
        }
        s->Answer("/big", testkit::Reply{.body = std::move(body)});
        return s;
    }();
    return *server;
}

// Seconds for the curl program to fetch the body, by its own clock (without its start-up); < 0 on failure.
double CurlSeconds(const std::string& url) {
    const std::string command = "curl -s -o /dev/null -w '%{time_total} %{size_download}' " + url;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return -1;
    double seconds = 0;
    double size = 0;
    int fields = std::fscanf(p, "%lf %lf", &seconds, &size);
    int status = ::pclose(p);
    if (fields != 2 || status != 0 || size != static_cast<double>(kDownloadSize)) return -1;
    return seconds;
}

// Seconds to read the body through HttpStream into a buffer of `bufferSize` bytes; < 0 on failure.
double StreamSeconds(const std::string& url, std::size_t bufferSize) {
    std::vector<std::uint8_t> buffer(bufferSize);
    auto t0 = Clock::now();
    engine::HttpStream stream(url);
    stream.Open();
    std::size_t total = 0;
    while (std::size_t n = stream.Read(buffer.data(), buffer.size()))
        total += n;
    benchmark::DoNotOptimize(buffer.data());
    double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    return total == kDownloadSize ? seconds : -1;
}

// The 200 MB body through HttpStream, read into a buffer of state.range(0) bytes. Each iteration also runs
// the curl program on the same address right after, so that "vs_curl" (curl's time over ours; 1 = as fast)
// compares the two under the same load.
void BM_HttpStreamDownload(benchmark::State& state) {
    const std::string url = DownloadServer().Url("/big");
    double ours = 0;
    double curl = 0;
    for (auto _ : state) {
        double s = StreamSeconds(url, static_cast<std::size_t>(state.range(0)));
        double c = CurlSeconds(url);
        if (s < 0 || c < 0) {
            state.SkipWithError(s < 0 ? "short download" : "curl failed");
            return;
        }
        ours += s;
        curl += c;
        state.SetIterationTime(s);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kDownloadSize));
    state.counters["vs_curl"] = curl / ours;
    state.SetLabel("timed: request to last byte; curl by its own clock");
}
BENCHMARK(BM_HttpStreamDownload)
    ->ArgName("buffer")
    ->Arg(4096)
    ->Arg(64 << 10)
    ->Arg(1 << 20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// Baseline: the curl program alone.
void BM_CurlProgramDownload(benchmark::State& state) {
    const std::string url = DownloadServer().Url("/big");
    for (auto _ : state) {
        double c = CurlSeconds(url);
        if (c < 0) {
            state.SkipWithError("curl failed");
            return;
        }
        state.SetIterationTime(c);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kDownloadSize));
    state.SetLabel("timed: request to last byte, by curl's own clock");
}
BENCHMARK(BM_CurlProgramDownload)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    return bench::Run(argc, argv,
                      {{"BM_PumpInFlight/requests:1/dripping:0", "BM_PumpInFlight/requests:0/dripping:0"},
                       {"BM_PumpInFlight/requests:100/dripping:0", "BM_PumpInFlight/requests:0/dripping:0"},
                       {"BM_PumpInFlight/requests:1/dripping:1", "BM_PumpInFlight/requests:0/dripping:0"},
                       {"BM_PumpInFlight/requests:100/dripping:1", "BM_PumpInFlight/requests:0/dripping:0"},
                       {"BM_HttpStreamDownload", "BM_CurlProgramDownload"}});
}

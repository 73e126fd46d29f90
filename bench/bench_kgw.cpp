// The access-gateway library and its records, each against its floor in the same run:
// - the records: writing a KgwParam and a KgwResultInfo (KgwJson::Write) against nlohmann's dump of the same
//   document, and reading a token answer and a speed-test answer (KgwJson::ReadTokenInfo, ReadDelayInfo)
//   against nlohmann's parse of the same text (the mapping should add little);
// - a token request from AccessRequest to its callback, against one libcurl POST of the same body to the same
//   testkit HTTP server from this process (the floor: one HTTP exchange);
// - speed-test accuracy: the delay the library measures through an echo point that adds d = 0, 5 and 30 ms,
//   reported beside d plus the raw loopback round trip measured in the same run (counters "measured_ms" and
//   "reference_ms");
// - the per-frame hand-over of the library's answers: taking the token slot while another thread fills it as
//   fast as it can, against a bare std::atomic exchange of a pointer under the same load.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/RatioReporter.h"
#include "engine/text/Json.h"
#include "native/kgw/kgw.h"
#include "net/kgw/KGWLib.h"
#include "net/kgw/KgwHandOver.h"
#include "net/kgw/KgwJson.h"
#include "testkit/EchoPoint.h"
#include "testkit/HttpServer.h"
#include "testkit/TempFolder.h"

namespace {

using KVPublic::KGW::KgwJson;
using namespace std::chrono_literals;

const char* kTokenAnswer =
    R"({"bsid":"8","desc":"","ip":"127.0.0.1","op":"","port":"9","result":"0","servers":[{"s":[)"
    R"({"normal":["127.0.0.1","7201","7202","0"],"echo":["127.0.0.1","7301"]},)"
    R"({"normal":["127.0.0.1","7101","7102","1"]}]}],"token":"0123456789abcdef0123456789abcdef"})";
const char* kDelayAnswer =
    R"({"bsid":8,"ip":"","keep_params":"","op":"","port":9,"s":["127.0.0.1,7201,7202","3"],"s_type":0,"token":""})";

KVPublic::KGW::KgwParam Param() {
    KVPublic::KGW::KgwParam p;
    p.proid = 7;
    p.bsid = 8;
    p.port = 9;
    p.cid = "c";
    return p;
}

void BM_WriteParam(benchmark::State& state) {
    auto p = Param();
    for (auto _ : state)
        benchmark::DoNotOptimize(KgwJson::Write(p));
}
BENCHMARK(BM_WriteParam);

void BM_WriteParam_NlohmannDump(benchmark::State& state) {
    engine::Json doc = engine::Json::parse(KgwJson::Write(Param()));
    for (auto _ : state)
        benchmark::DoNotOptimize(doc.dump());
}
BENCHMARK(BM_WriteParam_NlohmannDump);

void BM_WriteResult(benchmark::State& state) {
    KVPublic::KGW::KgwResultInfo r;
    r.cid = "c";
    r.token = "tok";
    r.server = {{{"10.1.1.1", "7001"}}};
    for (auto _ : state)
        benchmark::DoNotOptimize(KgwJson::Write(r));
}
BENCHMARK(BM_WriteResult);

void BM_WriteResult_NlohmannDump(benchmark::State& state) {
    KVPublic::KGW::KgwResultInfo r;
    r.cid = "c";
    r.token = "tok";
    r.server = {{{"10.1.1.1", "7001"}}};
    engine::Json doc = engine::Json::parse(KgwJson::Write(r));
    for (auto _ : state)
        benchmark::DoNotOptimize(doc.dump());
}
BENCHMARK(BM_WriteResult_NlohmannDump);

void BM_ReadTokenInfo(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(KgwJson::ReadTokenInfo(kTokenAnswer));
}
BENCHMARK(BM_ReadTokenInfo);

void BM_ReadTokenInfo_NlohmannParse(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::Json::parse(kTokenAnswer));
}
BENCHMARK(BM_ReadTokenInfo_NlohmannParse);

void BM_ReadDelayInfo(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(KgwJson::ReadDelayInfo(kDelayAnswer));
}
BENCHMARK(BM_ReadDelayInfo);

void BM_ReadDelayInfo_NlohmannParse(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::Json::parse(kDelayAnswer));
}
BENCHMARK(BM_ReadDelayInfo_NlohmannParse);

// The token service and a settings file naming it, shared by the request benchmarks.
struct Service {
    testkit::HttpServer server;
    testkit::TempFolder folder;
    std::string param;
    Service() {
        server.Start();
        testkit::Reply r;
        r.body = kTokenAnswer;
        r.contentType = "application/json";
        server.Answer("/kgw/token", r);
        std::ofstream(folder / "kgw.ini") << "[token]\nurl=" << server.Url("/kgw/token") << "\n";
        auto p = Param();
        p.conf = folder / "kgw.ini";
        param = KgwJson::Write(p);
    }
};

Service& TheService() {
    static auto* s = new Service();
    return *s;
}

struct Waiter {
    std::mutex lock;
    std::condition_variable cv;
    int tokens = 0;
    std::string delay;
    bool delayed = false;
};
Waiter g_wait;

void OnToken(int32_t, int32_t, const char*, intptr_t) {
    std::lock_guard guard(g_wait.lock);
    ++g_wait.tokens;
    g_wait.cv.notify_all();
}

void OnDelay(const char* info, intptr_t) {
    std::lock_guard guard(g_wait.lock);
    g_wait.delay = info;
    g_wait.delayed = true;
    g_wait.cv.notify_all();
}

void BM_TokenRequest(benchmark::State& state) {
    Service& s = TheService();
    for (auto _ : state) {
        int before;
        {
            std::lock_guard guard(g_wait.lock);
            before = g_wait.tokens;
        }
        if (AccessRequest(s.param.c_str(), &OnToken, 0) != 1) state.SkipWithError("refused");
        std::unique_lock guard(g_wait.lock);
        g_wait.cv.wait(guard, [&] { return g_wait.tokens > before; });
    }
}
BENCHMARK(BM_TokenRequest)->UseRealTime();

size_t Discard(char*, size_t size, size_t count, void*) {
    return size * count;
}

void BM_TokenRequest_OneCurlPost(benchmark::State& state) {
    Service& s = TheService();
    std::string url = s.server.Url("/kgw/token");
    for (auto _ : state) {
        CURL* curl = curl_easy_init();
        curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, s.param.c_str());
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Discard);
        curl_easy_perform(curl);
        curl_slist_free_all(headers);
        curl_easy_cleanup(curl);
    }
}
BENCHMARK(BM_TokenRequest_OneCurlPost)->UseRealTime();

double RawRoundTripMs(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    char b[16] = {};
    auto t0 = std::chrono::steady_clock::now();
    ::send(fd, b, sizeof b, 0);
    ::recv(fd, b, sizeof b, MSG_WAITALL);
    auto t = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    ::close(fd);
    return t;
}

void BM_SpeedTestAccuracy(benchmark::State& state) {
    auto d = std::chrono::milliseconds(state.range(0));
    static auto* raw = new testkit::EchoPoint();
    auto* echo = new testkit::EchoPoint(d);  // left running to the end of the program
    Service& s = TheService();
    testkit::Reply r;
    r.body =
        R"({"result":"0","servers":[{"s":[{"normal":["127.0.0.1","7201","7202","0"],"echo":["127.0.0.1",")" +
        std::to_string(echo->Port()) + R"("]}]}]})";
    s.server.Answer("/kgw/token", r);
    if (AccessRequest(s.param.c_str(), &OnToken, 0) != 1) state.SkipWithError("refused");
    std::this_thread::sleep_for(200ms);
    double measured = 0, reference = 0;
    int runs = 0;
    for (auto _ : state) {
        reference += d.count() + RawRoundTripMs(raw->Port());
        {
            std::lock_guard guard(g_wait.lock);
            g_wait.delayed = false;
        }
        if (AccessDelay(s.param.c_str(), 10, &OnDelay, 0) != 1) state.SkipWithError("refused");
        std::unique_lock guard(g_wait.lock);
        g_wait.cv.wait(guard, [&] { return g_wait.delayed; });
        auto info = engine::json::TryParse(g_wait.delay);
        if (info && info->contains("s")) measured += std::stoi((*info)["s"][1].get<std::string>());
        ++runs;
    }
    state.counters["measured_ms"] = measured / runs;
    state.counters["reference_ms"] = reference / runs;
    testkit::Reply back;
    back.body = kTokenAnswer;
    s.server.Answer("/kgw/token", back);
}
BENCHMARK(BM_SpeedTestAccuracy)->Arg(0)->Arg(5)->Arg(30)->Iterations(5)->UseRealTime();

// A thread that keeps a slot full, as a library calling back 10^5 times a second and more would.
template <class F>
struct Filler {
    std::atomic<bool> stop{false};
    std::thread thread;
    explicit Filler(F put)
        : thread([this, put] {
              while (!stop.load(std::memory_order_relaxed))
                  put();
          }) {}
    ~Filler() {
        stop = true;
        thread.join();
    }
};

void BM_HandOverTake(benchmark::State& state) {
    using KVPublic::KGW::KgwHandOver;
    KgwHandOver::SetManagerAlive(true);
    Filler filler([] { KVPublic::KGW::KGWLib::OnGetAccessTokenCB(2, 0, "{}", 0); });
    int64_t taken = 0;
    for (auto _ : state) {
        auto t = KgwHandOver::Take(KgwHandOver::Slot::Token);
        taken += t.has_value();
        benchmark::DoNotOptimize(t);
    }
    state.counters["taken"] =
        benchmark::Counter(static_cast<double>(taken), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_HandOverTake)->UseRealTime();

void BM_HandOverTake_AtomicExchange(benchmark::State& state) {
    static std::string text = "2|0|{}";
    std::atomic<std::string*> slot{nullptr};
    Filler filler([&] { slot.store(&text); });
    int64_t taken = 0;
    for (auto _ : state) {
        std::string* t = slot.exchange(nullptr);
        taken += t != nullptr;
        benchmark::DoNotOptimize(t);
    }
    state.counters["taken"] =
        benchmark::Counter(static_cast<double>(taken), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_HandOverTake_AtomicExchange)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return bench::Run(argc, argv,
                      {{"BM_WriteParam", "BM_WriteParam_NlohmannDump"},
                       {"BM_WriteResult", "BM_WriteResult_NlohmannDump"},
                       {"BM_ReadTokenInfo", "BM_ReadTokenInfo_NlohmannParse"},
                       {"BM_ReadDelayInfo", "BM_ReadDelayInfo_NlohmannParse"},
                       {"BM_TokenRequest", "BM_TokenRequest_OneCurlPost"},
                       {"BM_HandOverTake", "BM_HandOverTake_AtomicExchange"}});
}

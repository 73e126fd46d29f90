// The analytics transport's two costs. Per record: building the envelope (DES of the record, lower-case
// hexadecimal, the JSON element) against the DES cipher alone on the same bytes, keyed once. Per burst: 200
// records sent from one frame to a loopback server until every one has arrived, against 200 plain POSTs of
// the same bodies made straight on the HTTP layer; the counter "max_frame_ms" is the longest frame of the
// burst's frames after the one that sent it, "max_send_ms" the longest time the 200 calls took inside their
// frame, both to hold against the 16.7 ms budget of a 60 Hz frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "engine/Player.h"
#include "engine/crypto/Crypto.h"
#include "engine/device/Device.h"
#include "engine/http/WebRequest.h"
#include "framework/Secrets.h"
#include "framework/sdk/PubInterfaceMgr.h"
#include "services/BigDataStatistics.h"
#include "services/BigdataCommon.h"
#include "services/ServicesInstall.h"
#include "testkit/HttpServer.h"
#include "testkit/ShippedSettings.h"
#include "testkit/framework/PubInterfaceFixture.h"

using Clock = std::chrono::steady_clock;
using KVPublic::GamePlatform::BigdataCommon;
using KVPublic::GamePlatform::BigDataStatistics;

namespace {

constexpr int kBurst = 200;
// A record of the usual size: an action record of about 70 bytes.
const std::string kRecord = "2024-05-01 13:45:09\t7\tc_action_g1_5.2\tlogin\t1\tdev-uid\t\t1001\t42\tdim\t3";

void UseShippedSettings() {
    VAvivozozo::Secrets::FilePath(testkit::ShippedSettingsFile());
}

void BM_CipherAlone(benchmark::State& state) {
    UseShippedSettings();
    const std::string key = VAvivozozo::Secrets::Get(BigDataStatistics::kCryptKeySetting);
    engine::crypto::Cipher des(engine::crypto::Algorithm::Des, engine::crypto::Mode::Ecb,
                               engine::AsBytes(key));
    for (auto _ : state)
        benchmark::DoNotOptimize(des.Encrypt(engine::AsBytes(kRecord)));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CipherAlone);

void BM_EnvelopePerRecord(benchmark::State& state) {
    UseShippedSettings();
    BigDataStatistics& stats = BigDataStatistics::Instance();
    for (auto _ : state)
        benchmark::DoNotOptimize(stats.BuildHttpInfo(kRecord));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EnvelopePerRecord);

// A player, the loopback server and a host interface for the bursts.
struct Burst {
    testkit::HttpServer server;
    engine::Player player;
    nettest::StandInPub pub;

    Burst() {
        InstallServices();
        UseShippedSettings();
        server.Start();
        server.Answer("/bigdata/", testkit::Reply{.status = 200, .body = "ok"});
        VAvivozozo::Secrets::Set("BigDataUrlNormal", server.Url("/bigdata/"));
        pub.gate = "g1";
        KVPublic::PubInterfaceMgr::GetInstance().SetPubInterface(&pub);
        player.Scenes().Register("Main", nullptr);
        player.Boot();
    }
    ~Burst() { KVPublic::PubInterfaceMgr::GetInstance().SetPubInterface(nullptr); }

    // Steps frames until `count` requests have arrived (or 20 s passed); the longest frame in seconds, or < 0
    // when they did not all arrive.
    double StepUntilReceived(size_t count, double longest) {
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        while (server.Requests().size() < count) {
            if (Clock::now() > deadline) return -1;
            const auto t0 = Clock::now();
            player.Step(1.0 / 60);
            longest = std::max(longest, std::chrono::duration<double>(Clock::now() - t0).count());
        }
        // The routines end at the next frames.
        for (int i = 0; i < 3; ++i)
            player.Step(1.0 / 60);
        return longest;
    }
};

template <class Send>
void RunBursts(benchmark::State& state, Send send) {
    Burst b;
    double worst = 0, sendingWorst = 0;
    for (auto _ : state) {
        b.server.ClearRequests();
        const auto t0 = Clock::now();
        send(b);
        const double sending = std::chrono::duration<double>(Clock::now() - t0).count();
        sendingWorst = std::max(sendingWorst, sending);
        const double longest = b.StepUntilReceived(kBurst, 0);
        if (longest < 0) {
            state.SkipWithError("not every request arrived");
            break;
        }
        worst = std::max(worst, longest);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    }
    state.SetItemsProcessed(state.iterations() * kBurst);
    state.counters["max_frame_ms"] = worst * 1000;
    state.counters["max_send_ms"] = sendingWorst * 1000;
}

void BM_PlainPostBurst(benchmark::State& state) {
    const std::string body = BigDataStatistics::Instance().BuildHttpInfo(kRecord);
    std::vector<std::shared_ptr<engine::WebRequest>> requests;
    RunBursts(state, [&](Burst& b) {
        requests.clear();
        for (int i = 0; i < kBurst; ++i) {
            auto r = engine::WebRequest::PostRaw(b.server.Url("/bigdata/"), engine::ToBytes(body),
                                                 "application/json");
            r->Timeout(2);
            r->Send();
            requests.push_back(std::move(r));
        }
    });
}
BENCHMARK(BM_PlainPostBurst)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_RecordBurst(benchmark::State& state) {
    RunBursts(state, [](Burst&) {
        for (int i = 0; i < kBurst; ++i)
            BigdataCommon::Instance().CommonLog("login", std::to_string(i), "dim", "3");
    });
}
BENCHMARK(BM_RecordBurst)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    return bench::Run(argc, argv,
                      {{"BM_EnvelopePerRecord", "BM_CipherAlone"}, {"BM_RecordBurst", "BM_PlainPostBurst"}});
}

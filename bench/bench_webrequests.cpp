// The game connection's web requests and its login queue:
// - 100 concurrent HttpClient.Get calls to the loopback test server against 100 bare engine::WebRequest GETs
// of
//   the same addresses, both driven by the player's frames until the last has completed: the cost of one
//   component and one routine per request (time until all are done, frames, and the main thread's time per
//   frame);
// - 100 concurrent WebRequestMgr.AddWebRequest POSTs against 100 bare engine::WebRequest POSTs of the same
// form,
//   measured the same way; the pool ends with exactly 100 agents (the peak in flight);
// - the queue's ping answered by the client: from the test game server's ping to the client's reply, against
//   the raw loopback round trip of the same frames (a bare TCP client answering) plus one frame step.
#include "bench/RatioReporter.h"
#include "boot/BootInstall.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Scene.h"
#include "engine/http/WebForm.h"
#include "engine/http/WebRequest.h"
#include "framework/sdk/webutil/HttpClient.h"
#include "net/NetInstall.h"
#include "net/NetworkMgr.h"
#include "net/VLPublicProtocol.h"
#include "net/kvnet/KNetDll.h"
#include "net/queue/QueueProxy.h"
#include "net/vl/NetClientMgr.h"
#include "net/web/WebRequestMgr.h"
#include "testkit/HttpServer.h"
#include "testkit/net/GameServer.h"
#include "testkit/net/QueueScenario.h"

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRequests = 100;
constexpr double kDt = 1.0 / 60;

// A booted player with the web helpers' installs, and the loopback server with 100 addresses.
struct World {
    World() {
        InstallBoot();
        InstallNet();
        player = std::make_unique<engine::Player>();
        player->Scenes().Register("Main", [](engine::Scene&) {});
        player->Boot("Main");
        server.Start();
        for (int i = 0; i < kRequests; ++i)
            server.Answer("/r" + std::to_string(i), {.body = "answer " + std::to_string(i)});
    }
    ~World() {
        player.reset();
        server.Stop();
    }
    std::string Url(int i) const { return server.Url("/r" + std::to_string(i)); }

    // Steps frames until done(); the frames and the time spent inside the steps.
    template <class Done>
    void StepUntil(Done done, benchmark::State& state) {
        int frames = 0;
        Clock::duration inStep{};
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        while (!done()) {
            if (Clock::now() > deadline) {
                state.SkipWithError("the requests did not complete");
                return;
            }
            const auto t0 = Clock::now();
            player->Step(kDt);
            inStep += Clock::now() - t0;
            ++frames;
        }
        totalFrames += frames;
        totalStep += inStep;
    }
    void Report(benchmark::State& state) {
        const double iterations = static_cast<double>(state.iterations());
        state.counters["frames"] = benchmark::Counter(totalFrames / iterations);
        state.counters["us_per_frame"] = benchmark::Counter(
            totalFrames ? std::chrono::duration<double, std::micro>(totalStep).count() / totalFrames : 0);
        state.SetItemsProcessed(state.iterations() * kRequests);
    }

    testkit::HttpServer server{testkit::HttpServer::Options{.threads = 128}};
    std::unique_ptr<engine::Player> player;
    int totalFrames = 0;
    Clock::duration totalStep{};
};

bool AllDone(const std::vector<std::shared_ptr<engine::WebRequest>>& requests) {
    for (const auto& r : requests)
        if (!r->IsDone()) return false;
    return true;
}

void BM_HttpClientGets(benchmark::State& state) {
    World w;
    for (auto _ : state) {
        int done = 0;
        for (int i = 0; i < kRequests; ++i)
            KVPublic::WebUtil::HttpClient::Get(w.Url(i), [&done](engine::WebRequest&) { ++done; });
        w.StepUntil([&] { return done == kRequests; }, state);
    }
    w.Report(state);
}
BENCHMARK(BM_HttpClientGets)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_HttpClientGets_BareWebRequests(benchmark::State& state) {
    World w;
    for (auto _ : state) {
        std::vector<std::shared_ptr<engine::WebRequest>> requests;
        for (int i = 0; i < kRequests; ++i) {
            requests.push_back(engine::WebRequest::Get(w.Url(i)));
            requests.back()->Timeout(KVPublic::WebUtil::HttpClient::DefaultTimeout);
        }
        w.player->Step(kDt);  // sent at the next frame, as the components send theirs
        for (auto& r : requests)
            r->Send();
        w.StepUntil([&] { return AllDone(requests); }, state);
    }
    w.Report(state);
}
BENCHMARK(BM_HttpClientGets_BareWebRequests)->UseRealTime()->Unit(benchmark::kMillisecond);

engine::WebForm Form() {
    engine::WebForm form;
    form.AddField("role", "12345");
    form.AddField("text", "a line of the scripts' own");
    return form;
}

void BM_AddWebRequestPosts(benchmark::State& state) {
    World w;
    auto* mgr = engine::GameObject::Create("WebRequestMgr")->AddComponent<VAvivozozo::WebRequestMgr>();
    int done = 0;
    mgr->onRequestError = [&done](int32_t, std::string) { ++done; };
    const engine::WebForm form = Form();
    for (auto _ : state) {
        done = 0;
        for (int i = 0; i < kRequests; ++i)
            mgr->AddWebRequest(w.Url(i), form);
        w.StepUntil([&] { return done == kRequests; }, state);
    }
    w.Report(state);
    state.counters["agents"] = static_cast<double>(mgr->m_Index);
    state.counters["pooled"] = static_cast<double>(mgr->m_FreeAgents.size());
}
BENCHMARK(BM_AddWebRequestPosts)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_AddWebRequestPosts_BareWebRequests(benchmark::State& state) {
    World w;
    const engine::WebForm form = Form();
    for (auto _ : state) {
        std::vector<std::shared_ptr<engine::WebRequest>> requests;
        for (int i = 0; i < kRequests; ++i) {
            requests.push_back(engine::WebRequest::Post(w.Url(i), form));
            requests.back()->Timeout(3);
            requests.back()->Send();
        }
        w.StepUntil([&] { return AllDone(requests); }, state);
    }
    w.Report(state);
}
BENCHMARK(BM_AddWebRequestPosts_BareWebRequests)->UseRealTime()->Unit(benchmark::kMillisecond);

// The queue's ping: the test game server sends a ping and times until the client's reply has come back; the
// client is the program's network set-up with the queue initialised, stepped frame by frame.
void BM_QueuePingReply(benchmark::State& state) {
    World w;
    KVPublic::KVNet::KNetDll::RegisterBuiltin();
    testkit::GameServer server;
    std::atomic<int> replies{0};
    server.OnPublic(92, [&](testkit::GameServer::Connection&, const testkit::GameServer::Packet& p) {
        if (p.fields.size() >= 2 && p.fields[1] == 2) replies.fetch_add(1, std::memory_order_release);
    });
    const int port = server.Start();
    engine::GameObject* gm = engine::GameObject::Create("GameManager");
    auto* mgr = engine::GameObject::Create("NetworkMgr", gm)->AddComponent<VAvivozozo::NetworkMgr>();
    mgr->Init();
    mgr->onServerCallback = [&](int32_t cmd) {
        if (cmd == 209) VLPublicProtocol::GetInstance().GS2CPublic(mgr->GetNetClient().get());
    };
    mgr->GetNetClient()->Connect("127.0.0.1", port);
    w.StepUntil([&] { return mgr->GetNetClient()->IsConnected() && server.OpenCount() == 1; }, state);
    KVPublic::VL::Queue::QueueProxy::GetInstance().Init();
    const engine::Bytes ping = testkit::QueuePing();
    for (auto _ : state) {
        const int want = replies.load() + 1;
        server.SendToAll(ping);
        while (replies.load(std::memory_order_acquire) < want)
            w.player->Step(kDt);
    }
    state.SetItemsProcessed(state.iterations());
    mgr->GetNetClient()->Disconnect();
    server.Stop();
}
BENCHMARK(BM_QueuePingReply)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The floor: the same ping frame through the same server to a bare TCP client that answers with the reply
// frame at once, plus one step of the same player.
void BM_QueuePingReply_RawLoopbackPlusOneStep(benchmark::State& state) {
    World w;
    testkit::GameServer server;
    std::atomic<int> replies{0};
    server.OnPublic(92, [&](testkit::GameServer::Connection&, const testkit::GameServer::Packet& p) {
        if (p.fields.size() >= 2 && p.fields[1] == 2) replies.fetch_add(1, std::memory_order_release);
    });
    const int port = server.Start();
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        state.SkipWithError("no connection");
        return;
    }
    while (server.OpenCount() != 1)
        std::this_thread::yield();
    const engine::Bytes ping = testkit::QueuePing();
    const engine::Bytes reply = testkit::PublicFrame(92, testkit::Fields().I(2, 1));
    uint8_t buffer[64];
    for (auto _ : state) {
        const int want = replies.load() + 1;
        server.SendToAll(ping);
        size_t got = 0;
        while (got < ping.size()) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        w.player->Step(kDt);
        (void)!::send(fd, reply.data(), reply.size(), 0);
        while (replies.load(std::memory_order_acquire) < want)
            std::this_thread::yield();
    }
    state.SetItemsProcessed(state.iterations());
    ::close(fd);
    server.Stop();
}
BENCHMARK(BM_QueuePingReply_RawLoopbackPlusOneStep)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::Run(argc, argv,
                      {{"BM_HttpClientGets", "BM_HttpClientGets_BareWebRequests"},
                       {"BM_AddWebRequestPosts", "BM_AddWebRequestPosts_BareWebRequests"},
                       {"BM_QueuePingReply", "BM_QueuePingReply_RawLoopbackPlusOneStep"}});
}

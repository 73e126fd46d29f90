// The game server's login on loopback, direct (no gateway hop, so no one-second wait), driven once a frame as
// the game drives it: from NetLogin.Connect to OnLoginSucceedCallback (hello answered, extra, account, role
// list, two summaries, role login, success) against the test game server's login scenario, each iteration a
// new network set-up; against its floor in the same run: four raw loopback round trips of small frames plus
// four frame steps of the same player (a four-exchange conversation that moves once a frame); and the quick
// reconnect after a forced drop against that full login.
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/RatioReporter.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/device/Device.h"
#include "framework/sdk/Log.h"
#include "native/knet/Wire.h"
#include "net/NetInstall.h"
#include "net/NetworkMgr.h"
#include "net/VLPublicProtocol.h"
#include "net/kgw/KGWController.h"
#include "net/kvnet/KNetDll.h"
#include "net/login/NetLogin.h"
#include "net/vl/NetClientMgr.h"
#include "testkit/net/GameServer.h"
#include "testkit/net/LoginScenario.h"
#include "testkit/net/Loopback.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
using KVPublic::VL::Login::NetLogin;
constexpr double kDt = 1.0 / 64;
constexpr const char* kToken = "0123456789abcdef0123456789abcdef";

// The host with a player, the network manager, the login's callbacks and the test game server's scenario.
struct World {
    fs::path dir = fs::temp_directory_path() / ("gh-bench-login-" + std::to_string(::getpid()));
    std::unique_ptr<engine::Player> player;
    VAvivozozo::NetworkMgr* manager = nullptr;
    testkit::GameServer server;
    std::unique_ptr<testkit::LoginScenario> scenario;
    int port = 0;
    bool in = false;
    bool resumed = false;
    bool quickRoad = false;  // once connected: the quick login instead of the account login
    int summaries = 0;

    World() {
        engine::ResetDevice(dir.string());
        InstallNet();
        KVPublic::KVNet::KNetDll::RegisterBuiltin();
        KVPublic::Log::logLevel =
            KVPublic::LogLevel::Warning;  // the dispatch line filtered, as shipped games may
        player = std::make_unique<engine::Player>();
        player->Scenes().Register("Main", [](engine::Scene&) {});
        player->Boot("Main");
        auto* root = engine::GameObject::Create("GameManager");
        engine::KeepAcrossSceneLoads(root);
        manager = engine::GameObject::Create("NetworkMgr", root)->AddComponent<VAvivozozo::NetworkMgr>();
        testkit::LoginScenario::Settings s;
        s.roles = {{101, "{\"lv\":7}"}, {102, "{\"lv\":3}"}};
        scenario = std::make_unique<testkit::LoginScenario>(server, s);
        scenario->AcceptToken(kToken);
        KGWController::sToken = kToken;  // what the shipped host interface answers
        scenario->Install();
        port = server.Start();
        NetLogin::OnConnectedGameServerHandler = [this] {
            if (quickRoad)
                NetLogin::GetInstance().C2SLoginQuick(101);
            else
                NetLogin::GetInstance().C2SLoginAccount("alice", "secret", 1);
        };
        NetLogin::OnBriefInfoCallback = [this](int32_t, const std::string&) {
            if (++summaries == 2) NetLogin::GetInstance().C2SAccountLogin(101);
        };
        NetLogin::OnLoginSucceedCallback = [this](int32_t) { in = true; };
        NetLogin::OnQuickLoginSucceedCallback = [this](int32_t) { resumed = true; };
    }
    ~World() {
        NetLogin::OnConnectedGameServerHandler = nullptr;
        NetLogin::OnQuickLoginSucceedCallback = nullptr;
        NetLogin::OnBriefInfoCallback = nullptr;
        NetLogin::OnLoginSucceedCallback = nullptr;
        player.reset();
        server.Stop();
        fs::remove_all(dir);
    }
    void SetUp() {
        manager->Init();  // registers the shipped host interface
        manager->onServerCallback = [this](int32_t cmd) {
            if (cmd == 209) VLPublicProtocol::GetInstance().GS2CPublic(manager->GetNetClient().get());
        };
        in = false;
        resumed = false;
        quickRoad = false;
        summaries = 0;
    }
};

World& W() {
    static World* w = new World();  // lives for the program: the player and the server threads
    return *w;
}

// Four round trips of a 16-byte frame to the raw echo of a test game server, and four steps of the player.
void BM_FourRoundTripsAndFourFrames(benchmark::State& state) {
    World& w = W();
    const int fd = testkit::RawLoopbackClient(testkit::RawEchoServer().Port());
    const engine::Bytes frame = testkit::Frame(209, engine::Bytes(16, 7));
    uint8_t buf[64];
    for (auto _ : state) {
        const auto start = Clock::now();
        for (int i = 0; i < 4; ++i) {
            (void)::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
            size_t got = 0;
            while (got < frame.size()) {
                const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
                if (n <= 0) break;
                got += static_cast<size_t>(n);
            }
            w.player->Step(kDt);
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    ::close(fd);
}
BENCHMARK(BM_FourRoundTripsAndFourFrames)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_LoginDirect(benchmark::State& state) {
    World& w = W();
    int64_t frames = 0;
    for (auto _ : state) {
        w.SetUp();
        const auto start = Clock::now();
        NetLogin::GetInstance().Connect("127.0.0.1", w.port, "", 0);
        while (!w.in) {
            w.player->Step(kDt);
            ++frames;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.counters["frames"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LoginDirect)->UseManualTime()->Unit(benchmark::kMicrosecond);

// After a login (not timed): the server drops the connection; timed from the drop to
// OnQuickLoginSucceedCallback (the drop noticed, a new set-up, the hello answered, the quick login accepted).
void BM_QuickReconnectDirect(benchmark::State& state) {
    World& w = W();
    for (auto _ : state) {
        w.SetUp();
        NetLogin::GetInstance().Connect("127.0.0.1", w.port, "", 0);
        while (!w.in || NetLogin::QuickKey == 0)
            w.player->Step(kDt);
        const auto start = Clock::now();
        w.server.CloseAll();
        while (w.manager->GetNetClient()->IsConnected())
            w.player->Step(kDt);
        w.SetUp();
        w.quickRoad = true;
        NetLogin::GetInstance().Connect("127.0.0.1", w.port, "", 0);
        while (!w.resumed)
            w.player->Step(kDt);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}
BENCHMARK(BM_QuickReconnectDirect)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::Run(argc, argv,
                      {{"BM_LoginDirect", "BM_FourRoundTripsAndFourFrames"},
                       {"BM_QuickReconnectDirect", "BM_LoginDirect"}});
}

#pragma once
// Shared set-up of the login's tests: the network fixture with a set-up made (its connection registered), a
// host interface whose token, identifier and versions a test sets, the public command's packets handed to
// the dispatch table as the scripts do, the login's static state reset around each test, the test game
// server's frames written as hexadecimal, and the servers a Lua login script logs in against (the global
// LoginRoad).
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/device/Network.h"
#include "framework/sdk/ui/TipsManager.h"
#include "lua/Lua.h"
#include "net/VLPublicProtocol.h"
#include "net/login/NetLogin.h"
#include "net/tests/KgwService.h"
#include "net/tests/NetFixture.h"
#include "testkit/EchoPoint.h"
#include "testkit/framework/PubInterfaceFixture.h"
#include "testkit/net/AccessGateway.h"
#include "testkit/net/LoginScenario.h"

namespace nettest {

using KVPublic::VL::Login::NetLogin;

// "0A 00 D1" as bytes.
inline engine::Bytes Hex(std::string_view text) {
    engine::Bytes out;
    int high = -1;
    for (char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) continue;
        const int v = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10;
        if (high < 0) {
            high = v;
        } else {
            out.push_back(static_cast<uint8_t>(high << 4 | v));
            high = -1;
        }
    }
    return out;
}

class LoginPub : public StandInPub {
public:
    std::string token = "tok";
    std::string uid = "A1B2C3D4E5F6";
    std::string script = "1.0.0", patch = "0.0.17", app = "1.2.0";
    std::string GetKGWToken() override { return token; }
    std::string GetUID() override { return uid; }
    std::string GetScriptVersion() override { return script; }
    std::string GetPatchVersion() override { return patch; }
    std::string GetAppVersion() override { return app; }
};

inline engine::net::NetworkInterface Interface(std::string name, std::vector<std::string> addresses) {
    engine::net::NetworkInterface item;
    item.name = std::move(name);
    for (const std::string& a : addresses)
        item.addresses.push_back(*engine::net::IpAddress::Parse(a));
    return item;
}

// The login back at its start: a fresh instance (its handlers registered anew on first use), the static
// state as at start, no callbacks.
inline void ResetLogin() {
    NetLogin::DestroyInstance();
    VLPublicProtocol::GetInstance().UnRegisterMsgHandler(VLPublicMsgType::GS2C_PUBLOGIN);
    VLPublicProtocol::GetInstance().UnRegisterMsgHandler(VLPublicMsgType::GS2C_PUBLOGIN_QUICK_KEY);
    NetLogin::QuickKey = 0;
    NetLogin::QuickLogin = false;
    NetLogin::GS2C_PUBLOGIN_HELLO = 1;
    NetLogin::OnGetBriefListCallback = nullptr;
    NetLogin::OnBriefInfoCallback = nullptr;
    NetLogin::OnLoginSucceedCallback = nullptr;
    NetLogin::OnLoginFailCallback = nullptr;
    NetLogin::OnQuickLoginSucceedCallback = nullptr;
    NetLogin::OnQuickLoginFailCallback = nullptr;
    NetLogin::OnWithoutQuickLoginCallback = nullptr;
    NetLogin::OnConnectedGameServerHandler = nullptr;
    NetLogin::OnLoginSkipCallback = nullptr;
}

class LoginFixture : public NetFixture {
protected:
    void SetUp() override {
        NetFixture::SetUp();
        ResetLogin();
        engine::net::OverrideInterfaces(std::vector<engine::net::NetworkInterface>{
            Interface("lo", {"127.0.0.1"}), Interface("eth0", {"10.0.0.5"}),
            Interface("wlan0", {"192.168.1.7", "fe80::1"})});
        manager->Init();
        KVPublic::PubInterfaceMgr::GetInstance().SetPubInterface(&pub);
        NetLogin::GetInstance();  // made on first use, as the scripts do: its handlers are registered
        manager->onServerCallback = [this](int32_t cmd) {
            if (cmd == 209) VLPublicProtocol::GetInstance().GS2CPublic(Connection().get());
        };
    }
    void TearDown() override {
        ResetLogin();
        engine::net::OverrideInterfaces(std::nullopt);
        KVPublic::UI::TipsManager::DestroyInstance();
        NetFixture::TearDown();
    }
    NetLogin& Login() { return NetLogin::GetInstance(); }
    // Connected, and the server holding the connection (so that SendToAll reaches it).
    void ConnectDirect() {
        const size_t accepted = server.AcceptedCount();
        Connection()->Connect("127.0.0.1", port);
        ASSERT_TRUE(
            StepUntil([&] { return Connection()->IsConnected() && server.AcceptedCount() > accepted; }));
    }
    // The frames the server received, whole.
    std::vector<engine::Bytes> Sent() const {
        std::vector<engine::Bytes> frames;
        for (const auto& p : server.Received())
            frames.push_back(testkit::Frame(p.cmd, p.fields));
        return frames;
    }
    bool StepUntilSent(size_t count) {
        return StepUntil([&] { return server.Received().size() >= count; });
    }
    // No line of the engine log holds any of the fragments.
    void ExpectNoLineHolds(const std::vector<std::string>& secrets) {
        for (const std::string& line : log.Messages())
            for (const std::string& secret : secrets)
                EXPECT_EQ(line.find(secret), std::string::npos) << "a log line holds a secret: " << line;
    }

    LoginPub pub;
};

// Where a Lua login script logs in, all in one place and published as the global LoginRoad: the test game
// server's login scenario (the account, its roles, the quick key) and the address the script connects to.
// Direct: the game server itself, as an entry with the real flag 1 (no goal, no preamble), with a token the
// scenario accepts (LoginRoad.ip, .port, .token). Through the gateway: the token service (the library's
// settings file names it) answers the script's token request with a list whose entry is the access gateway
// (real flag 0) with an echo point for the speed test; the gateway relays only to the game server, the goal
// the script names (LoginRoad.goalIp, .goalPort); the hello answer's token must be one the service issued;
// the script asks for the token, the list and the address itself (LoginRoad.kgw: the request's values;
// LoginRoad.kgwLog: the folder of the library's log). The servers' own log lines are kept (ServerLogLines).
class LoginRoadSetUp {
public:
    enum class Via { Direct, Gateway };
    static constexpr const char* kToken = "feedc0de0123456789abcdef01234567";
    static constexpr const char* kAccount = "alice";
    static constexpr const char* kPassword = "s3cret-Pa55";
    static constexpr int32_t kQuickKey = 55667788;

    LoginRoadSetUp(testkit::GameServer& server, int port, Via via) : m_port(port) {
        testkit::LoginScenario::Settings settings;
        settings.account = kAccount;
        settings.password = kPassword;
        settings.roles = {{101, "{\"lv\":7}"}, {102, "{\"lv\":3}"}};
        settings.quickKey = kQuickKey;
        if (via == Via::Gateway) {
            kgw = std::make_unique<KgwService>();
            echo = std::make_unique<testkit::EchoPoint>();
            gateway = std::make_unique<testkit::AccessGateway>(testkit::AccessGateway::Options{
                .allow = {*testkit::ParseGoal("127.0.0.1:" + std::to_string(port))}});
            gateway->Start();
            kgw->service.SetServers(
                {testkit::TokenService::Point("127.0.0.1", gateway->Port(), 0, 0, echo->Port())});
            kgw->service.Http().OnServed([this](const testkit::HttpServer::Served& s) {
                std::lock_guard lock(m_mutex);
                m_served.push_back(s.method + " " + s.path + " " + std::to_string(s.status));
            });
            testkit::TokenService& service = kgw->service;
            settings.tokenIssued = [&service](std::string_view token) {
                return service.Find(token).has_value();
            };
        }
        scenario = std::make_unique<testkit::LoginScenario>(server, std::move(settings));
        if (via == Via::Direct) scenario->AcceptToken(kToken);
        scenario->Install();
    }

    void Publish(lua::State& L) const {
        std::string road = "LoginRoad = {account = '" + std::string(kAccount) + "', password = '" +
                           kPassword + "', quickKey = " + std::to_string(kQuickKey);
        if (!gateway) {
            road += ", ip = '127.0.0.1', port = " + std::to_string(m_port) +
                    ", goalIp = '', goalPort = 0, token = '" + kToken + "'";
        } else {
            road += ", goalIp = '127.0.0.1', goalPort = " + std::to_string(m_port) +
                    ", kgw = {proid = 7, bsid = 8, port = 9, cid = 'c'}, kgwLog = '" + kgw->folder + "'";
        }
        L.DoString(road + "}");
    }

    // Every token a script may have held: the accepted one and every one the service issued.
    std::vector<std::string> Tokens() const {
        std::vector<std::string> tokens{kToken};
        if (kgw)
            for (const auto& issued : kgw->service.Tokens())
                tokens.push_back(issued.token);
        return tokens;
    }
    // What the servers' logs show: the token service's served requests and the gateway's connections.
    std::vector<std::string> ServerLogLines() const {
        std::vector<std::string> lines;
        {
            std::lock_guard lock(m_mutex);
            lines = m_served;
        }
        if (gateway)
            for (const auto& r : gateway->Records())
                lines.push_back((r.goal ? testkit::GoalText(*r.goal) : "") + " " + testkit::EndName(r.end) +
                                " " + r.closedBy);
        return lines;
    }

private:
    int m_port;
    mutable std::mutex m_mutex;  // before the servers: their threads write m_served until they stop
    std::vector<std::string> m_served;

public:
    std::unique_ptr<KgwService> kgw;  // through the gateway only, as the echo point and the gateway
    std::unique_ptr<testkit::EchoPoint> echo;
    std::unique_ptr<testkit::AccessGateway> gateway;
    std::unique_ptr<testkit::LoginScenario> scenario;
};

}  // namespace nettest

#pragma once
// Shared set-up of the login's tests: the network fixture with a set-up made (its connection registered), a
// host interface whose token, identifier and versions a test sets, the public command's packets handed to
// the dispatch table as the scripts do, the login's static state reset around each test, and the test game
// server's frames written as hexadecimal.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "engine/device/Network.h"
#include "framework/sdk/ui/TipsManager.h"
#include "net/VLPublicProtocol.h"
#include "net/login/NetLogin.h"
#include "net/tests/NetFixture.h"
#include "testkit/framework/PubInterfaceFixture.h"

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

}  // namespace nettest

// The login from Lua, end to end, with the shipped host interface: the cases of net/tests/lua/LoginTest.lua
// log in directly against the test game server's login scenario and quick-reconnect after a dropped
// connection; the journey of net/tests/lua/LoginJourneyTest.lua does it all through the access gateway (the
// token and its server list, the speed test, the hop, the hello answer checked against the token service's
// registry), then follows a full server's queue, and no log line of the run holds a secret.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/device/Device.h"
#include "engine/io/Files.h"
#include "engine/io/Settings.h"
#include "engine/text/Text.h"
#include "framework/sdk/ui/PanelManger.h"
#include "net/kgw/KGWController.h"
#include "net/kgw/KGWLib.h"
#include "net/kgw/KGWProxy.h"
#include "net/queue/NetQueue.h"
#include "net/queue/QueueMgr.h"
#include "net/queue/QueueProxy.h"
#include "net/tests/LoginFixture.h"
#include "testkit/net/LoginScenario.h"
#include "testkit/net/QueueScenario.h"

namespace {

class LoginLua : public nettest::NetFixture {
protected:
    void SetUp() override {
        NetFixture::SetUp();
        nettest::ResetLogin();
    }
    void TearDown() override {
        nettest::ResetLogin();  // the callbacks hold Lua functions: gone before the state
        KVPublic::KGW::KGWLib::AccessDestroy();
        nettest::ResetKgwController();
        KVPublic::KGW::KGWProxy::DestroyInstance();
        using namespace KVPublic::VL::Queue;
        QueueProxy::DestroyInstance();
        QueueMgr::DestroyInstance();
        NetQueue::DestroyInstance();
        KVPublic::UI::PanelManger::DestroyInstance();
        queue.reset();
        lua::RemoveBinder("journey tests");
        NetFixture::TearDown();
    }

    std::unique_ptr<nettest::LoginRoadSetUp> road;
    std::unique_ptr<testkit::QueueScenario> queue;
};

TEST_F(LoginLua, AScriptLogsInAndQuickReconnectsAfterADrop) {
    lua::State& L = StartLua();
    road = std::make_unique<nettest::LoginRoadSetUp>(server, port, nettest::LoginRoadSetUp::Via::Direct);
    road->Publish(L);
    ExpectLuaCases("LoginTest");
    testkit::LoginScenario* scenario = road->scenario.get();
    ASSERT_EQ(scenario->Accounts().size(), 1u);
    EXPECT_TRUE(scenario->Accounts()[0].passwordMatched);
    EXPECT_EQ(scenario->RoleLogins(), std::vector<int32_t>{101});
    ASSERT_EQ(scenario->QuickMessages().size(), 1u);
    EXPECT_EQ(scenario->QuickMessages()[0].key, nettest::LoginRoadSetUp::kQuickKey);
}

TEST_F(LoginLua, AScriptLogsInThroughTheGatewayQuickReconnectsAndQueuesWithoutLoggingASecret) {
    engine::settings::Open(engine::Device().persistentDataPath);  // the speed test's FAST_IP and FAST_PORT
    engine::Device().dataPath = std::string(GH_SOURCE_DIR) + "/app";  // the built-in "prefab/QueuePanel"
    road = std::make_unique<nettest::LoginRoadSetUp>(server, port, nettest::LoginRoadSetUp::Via::Gateway);
    queue = std::make_unique<testkit::QueueScenario>(server);
    lua::AddBinder("journey tests", [this](lua::State& s) {
        // The game server is full from now on: its queue from `startPos` down, one ping after each position.
        lua::GlobalFunction(s, "Test.QueueBegin",
                            [this](int32_t startPos) { queue->Begin({.startPos = startPos}); });
        lua::GlobalFunction(s, "Test.QueueReplies", [this] { return queue->GetReport().repliesPerPing; });
        lua::GlobalFunction(s, "Test.Reports",
                            [this] { return static_cast<int>(road->kgw->service.Results().size()); });
    });
    road->Publish(StartLua());
    ExpectLuaCases("LoginJourneyTest");

    const testkit::TokenService& service = road->kgw->service;
    ASSERT_EQ(service.Tokens().size(), 1u);
    const std::string token = service.Tokens()[0].token;
    // Both connections went through the gateway to the game server, each opened by its one preamble.
    const auto relayed = road->gateway->Records();
    ASSERT_EQ(relayed.size(), 2u);
    for (const auto& r : relayed) {
        ASSERT_TRUE(r.goal);
        EXPECT_EQ(testkit::GoalText(*r.goal), "127.0.0.1:" + std::to_string(port));
        EXPECT_GT(r.clientToGoal, 0u);
    }
    // Both hellos answered with the issued token; one account login, its password matched.
    const auto hellos = road->scenario->HelloAnswers();
    ASSERT_EQ(hellos.size(), 2u);
    EXPECT_TRUE(hellos[0].accepted && hellos[1].accepted);
    ASSERT_EQ(road->scenario->Accounts().size(), 1u);
    EXPECT_TRUE(road->scenario->Accounts()[0].passwordMatched);
    ASSERT_EQ(road->scenario->QuickMessages().size(), 1u);
    EXPECT_EQ(road->scenario->QuickMessages()[0].key, nettest::LoginRoadSetUp::kQuickKey);
    ASSERT_EQ(service.Results().size(), 1u);
    EXPECT_NE(service.Results()[0].find(token), std::string::npos) << "the connect report names the token";

    // No secret in any log line: the engine's, the library's file, the servers'.
    std::vector<std::string> secrets = road->Tokens();
    secrets.push_back(nettest::LoginRoadSetUp::kPassword);
    // The password's equivalents: its digest, and the 16 bytes of the account message's password field.
    const engine::Bytes password = engine::ToBytes(nettest::LoginRoadSetUp::kPassword);
    secrets.push_back(nettest::NetLogin::GetMD5Hash(password));
    const engine::Bytes field = nettest::NetLogin::CompressMD5Pwd(password);
    secrets.push_back(engine::text::HexLower(engine::ByteView(field.data(), 16)));
    secrets.emplace_back(field.begin(), field.begin() + 16);
    secrets.push_back(std::to_string(nettest::LoginRoadSetUp::kQuickKey));
    std::vector<std::string> lines = log.Messages();
    const std::string kgwLog = road->kgw->folder + "/kgw.log";
    ASSERT_TRUE(engine::files::FileExists(kgwLog)) << "the library wrote its log";
    const std::vector<std::string> library =
        engine::text::SplitText(engine::files::ReadAllText(kgwLog), '\n', engine::text::Split::SkipEmpty);
    EXPECT_FALSE(library.empty());
    lines.insert(lines.end(), library.begin(), library.end());
    for (const std::string& line : road->ServerLogLines())
        lines.push_back(line);
    for (const std::string& line : lines)
        for (const std::string& secret : secrets)
            EXPECT_EQ(line.find(secret), std::string::npos) << "a log line holds a secret: " << line;
}

}  // namespace

// The game-server transport of the account operations over a real game connection: the network set-up's
// client on loopback TCP, the test game server answering sub id 7 in the project's transport framing, and
// the connection's end failing what waits.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "accounts/plinth/gameserver/VardelServer.h"
#include "engine/GameObject.h"
#include "engine/text/Text.h"
#include "native/knet/Config.h"
#include "net/NetworkMgr.h"
#include "net/VLPublicProtocol.h"
#include "net/vl/NetClientMgr.h"
#include "testkit/accounts/AccountGameServer.h"
#include "testkit/framework/PubInterfaceFixture.h"
#include "testkit/net/GameServer.h"

namespace {

using namespace KVPublic::OlSdk::Plinth::GameServer;
using Strings = std::vector<std::string>;

// Keeps every answer as its JSON text with the response number in front, so one ordered list shows
// both the route and the content. A request goes from VardelServer through the manager's client
// over TCP to the test game server. The reply comes back to the manager, whose callback passes
// public messages to VLPublicProtocol, and ends in this handler. The socket needs frames to make
// progress, so the tests wait with StepUntil and compare the list afterwards.
struct Answers : IGameServerCallbackHandler {
    Strings seen;
    void OnGameServerResponse_10(const std::string& json) override { seen.push_back("10 " + json); }
    void OnGameServerResponse_19(const std::string& json) override { seen.push_back("19 " + json); }
};

class GameServerLoopback : public nettest::NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        auto* gameManager = engine::GameObject::Create("GameManager");
        engine::KeepAcrossSceneLoads(gameManager);
        manager =
            engine::GameObject::Create("NetworkMgr", gameManager)->AddComponent<VAvivozozo::NetworkMgr>();
        model.AddAccount({"a@b.cn", "123456", "m1@mobile", "p1", "a@b.cn", "138****5678"});
        model.SetSendBindInfo(true, "昵称");
        // The model is attached before the game server starts listening, so no connection can
        // arrive without something to answer it.
        model.Serve(game);
        const int port = game.Start();
        manager->Init();
        // This hook hands incoming packets to the public protocol. Other commands are left alone,
        // as their packets are not in its format.
        manager->onServerCallback = [this](int32_t cmd) {
            if (cmd == VardelServer::C2GS_GAME_PUBLIC)
                VLPublicProtocol::GetInstance().GS2CPublic(manager->GetNetClient().get());
        };
        manager->GetNetClient()->Connect("127.0.0.1", port);
        // Connecting takes several frames. If it fails, the fatal assertion skips the test body,
        // but TearDown still runs, and there server.reset() on an empty pointer does nothing.
        ASSERT_TRUE(StepUntil([&] { return manager->GetNetClient()->IsConnected(); }));
        // The handler is given as a function that returns it, not as a pointer; the second link is
        // left empty.
        server = std::make_unique<VardelServer>(
            VardelServer::Links{[this]() -> IGameServerCallbackHandler* { return &answers; }, {}});
        server->Init([this] { ++opened; }, [this] { ++closed; });
    }
    // The transport goes first, while the handler it points to and the connection still exist.
    // Left to the destructor it would outlive answers, since members are destroyed in reverse
    // order of declaration.
    void TearDown() override {
        server.reset();
        VLPublicProtocol::GetInstance().UnRegisterMsgHandler(VLPublicMsgType::GS2C_SUB_MACCOUNT);
        game.Stop();
        player.Quit();
        KVPublic::VL::NetClientMgr::GetInstance().SetNetInstance(nullptr);
        knet::ResetSettings();
        NetTest::TearDown();
    }

    testkit::GameServer game;
    // Destroyed before game for the same reason, which is why TearDown stops the game server
    // explicitly.
    testkit::AccountGameServer model;
    VAvivozozo::NetworkMgr* manager = nullptr;
    std::unique_ptr<VardelServer> server;
    Answers answers;
    int opened = 0;
    int closed = 0;
};

TEST_F(GameServerLoopback, AnswersTravelTheConnection) {
    // The last argument is the callback id. It goes in as the number 1 and comes back as the text
    // "1", while "server_api" goes in as text and comes back as a number.
    server->ConvertOrlanToMobile(
        R"({"orlan_user":"a@b.cn","orlan_password":"123456","platform":2,"server_api":"1"})", 1);
    ASSERT_TRUE(StepUntil([&] { return answers.seen.size() == 1; }));
    server->BindOrlanToCurMobile(
        R"({"orlan_user":"a@b.cn","orlan_password":"123456","platform":2,"server_api":"2"})", 2);
    server->RequestMailInfo(R"({"mail":"a@b.cn"})", 3);
    // The nickname reaches the log apart from the answers, so waiting for the third answer alone
    // could end too early.
    ASSERT_TRUE(StepUntil([&] { return answers.seen.size() == 3 && log.Contains("bindNickName:[昵称]"); }));
    // The bind answer has no mobile account, and its JSON leaves those keys out instead of giving
    // them empty. The mail answer takes the other route, number 19.
    EXPECT_EQ(
        answers.seen,
        (Strings{
            R"(10 {"server_api":1,"error":"0","mobile_user":"m1@mobile","mobile_password":"p1","orlan_user":"a@b.cn","callback_id":"1"})",
            R"(10 {"server_api":2,"error":"0","orlan_user":"a@b.cn","callback_id":"2"})",
            R"(19 {"mail":"a@b.cn","phone":"138****5678","error":"0","callback_id":"3"})"}));
    // Both hooks run once per request: three requests, three openings and three closings.
    EXPECT_EQ(opened, 3);
    EXPECT_EQ(closed, 3);

    // What the server received: only sub id 7, the first request byte for byte.
    const auto requests = model.Requests();
    // Fatal, because requests[0] is read below. That entry is the conversion, as the other two
    // were sent after its answer had come.
    ASSERT_EQ(requests.size(), 3u);
    for (const auto& r : requests) {
        EXPECT_EQ(r.sub, 7);
        EXPECT_TRUE(r.complete);
    }
    EXPECT_EQ(engine::text::HexUpper(requests[0].bytes),
              "070E01066140622E636E101EA0CD9394AB95BAEB650E752FF088E302");
}

TEST_F(GameServerLoopback, ShortAnswersAreDroppedOnTheRealConnection) {
    // The connection's reads give what the packet holds: a cut answer is told from one with zeros.
    const engine::Bytes full = testkit::AccountGameServer::AccountAnswer(1, 0, "m1@mobile", "p1", "a@b.cn");
    // One request gets three replies: the first four bytes of an answer, the whole answer without
    // its last byte, and a complete one with error 12. The error tells which of them got through.
    model.ScriptNext({engine::Bytes(full.begin(), full.begin() + 4),
                      engine::Bytes(full.begin(), full.end() - 1),
                      testkit::AccountGameServer::AccountAnswer(1, 12, "", "", "")});
    server->ConvertOrlanToMobile(
        R"({"orlan_user":"a@b.cn","orlan_password":"123456","platform":2,"server_api":"1"})", 1);
    ASSERT_TRUE(StepUntil([&] { return answers.seen.size() == 1; }));
    EXPECT_EQ(answers.seen, (Strings{R"(10 {"server_api":1,"error":"12","callback_id":"1"})"}));
    EXPECT_TRUE(log.Contains("a type-10 account message shorter than its fields is dropped"));
}

TEST_F(GameServerLoopback, TheConnectionsEndFailsWhatWaits) {
    model.SetAnswering(testkit::AccountGameServer::Answering::Never);
    server->ConvertOrlanToMobile(
        R"({"orlan_user":"a@b.cn","orlan_password":"123456","platform":2,"server_api":"1"})", 9);
    // Waits until the server holds the request. Closing sooner could end the connection before
    // anything was sent, which is a different case.
    ASSERT_TRUE(StepUntil([&] { return model.Requests().size() == 1; }));
    game.CloseAll();
    ASSERT_TRUE(StepUntil([&] { return answers.seen.size() == 1; }));
    // The answer made up for a lost connection has no "error" key at all, which sets it apart from
    // an error the server reported. The callback id is kept, so the right caller is told.
    EXPECT_EQ(answers.seen, (Strings{R"(10 {"server_api":1,"callback_id":"9"})"}));
    // The closing hook runs for a request that failed as well, so whatever the opening hook
    // started is ended.
    EXPECT_EQ(closed, 1);
}

}  // namespace

// The network set-up, the per-frame pump and the game connection (NetworkMgr, NetClient, KVNetClient) against
// the test game server.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "framework/log/Log.h"
#include "net/KVNetClient.h"
#include "net/RPInterface.h"
#include "net/kvnet/KNetDll.h"
#include "net/tests/NetFixture.h"
#include "net/vl/VLInterfaceMgr.h"
#include "net/vl/VLNetObj.h"
#include "testkit/HttpServer.h"

namespace {

using engine::Bytes;
using KVPublic::KVNet::NetClient;
using Strings = std::vector<std::string>;

class NetClientTest : public nettest::NetFixture {
protected:
    // Set up and connected to the test server, with the callbacks recorded.
    void Connect() {
        RecordCallbacks();
        manager->Init();
        Connection()->Connect("127.0.0.1", port);
        ASSERT_TRUE(StepUntil([&] { return Connection()->IsConnected() && server.AcceptedCount() > 0; }));
    }
    // Frames until the server's packets have been handed out (or 5 s).
    bool StepUntilEvents(size_t count) {
        return StepUntil([&] { return events.size() >= count; });
    }
};

TEST_F(NetClientTest, TheSetUpMakesTheClientAndRegistersIt) {
    // The purchase manager's connection adapter, registered as its owner does.
    auto adapter = std::make_unique<VLNetObj>();
    int changes = 0;
    adapter->SetChangeHook([&] { ++changes; });
    VLNetObj::SetFollowed(adapter.get());
    const uint64_t fatals = VAvivozozo::Log::FatalCount();
    manager->Init();

    NetClient* client = Client();
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->Name(), "NetClient");
    EXPECT_EQ(client->Owner().Parent(), &manager->Owner());
    EXPECT_EQ(manager->NetClientObject(), &client->Owner());
    EXPECT_NE(client->netObj, nullptr);
    EXPECT_FALSE(client->bConnected);
    EXPECT_EQ(KVPublic::VL::VLInterfaceMgr::GetInstance().GetNetInstance(), client);
    auto connection = std::dynamic_pointer_cast<KVNetClient>(Connection());
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(connection->Client(), client);
    EXPECT_EQ(KVPublic::PubInterfaceMgr::GetInstance().GetPubInterface(), &RPInterface::Instance());
    EXPECT_EQ(adapter->NetObj(), Connection());  // the purchase manager's adapter follows
    EXPECT_EQ(changes, 1);
    adapter->SetNetObj(Connection());  // the same connection again is no change
    EXPECT_EQ(changes, 1);
    // The handlers: command, disconnect, connect-failed, one each.
    EXPECT_EQ(client->onCommand.Count(), 1u);
    EXPECT_EQ(client->onDisconnect.Count(), 1u);
    EXPECT_EQ(client->onConnectFail.Count(), 1u);
    Frames(3);
    EXPECT_EQ(server.AcceptedCount(), 0u);  // the set-up opens no connection

    // A second set-up re-points it again; an adapter nobody registered is never touched; once the registered
    // one is gone (or before it exists) the set-up goes on without it, silently.
    VLNetObj unregistered;
    manager->Init();
    EXPECT_EQ(adapter->NetObj(), Connection());
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(unregistered.NetObj(), nullptr);
    adapter.reset();
    EXPECT_EQ(VLNetObj::Followed(), nullptr);
    manager->Init();
    EXPECT_EQ(VAvivozozo::Log::FatalCount(), fatals);
}

TEST_F(NetClientTest, ASecondSetUpDropsTheOldConnectionAndRaisesItsDisconnectOnce) {
    Connect();
    auto old = Connection();
    NetClient* oldClient = Client();
    engine::Ref<NetClient> oldRef(oldClient);
    manager->Init();
    EXPECT_EQ(events, Strings{"disconnect"});  // during the set-up
    EXPECT_EQ(oldRef, nullptr);                // destroyed at once
    EXPECT_NE(Client(), nullptr);
    // The old connection object stays inert.
    EXPECT_FALSE(old->IsConnected());
    EXPECT_EQ(old->UnpackInt(4), 0);
    EXPECT_EQ(old->UnpackString(4), "");
    EXPECT_EQ(old->UnpackBinaryString(4), std::nullopt);
    old->PacketPrepare(1);
    old->PacketSend();
    old->Disconnect();
    // After a failure nothing is raised by the next set-up.
    events.clear();
    Connection()->Connect("127.0.0.1", testkit::HttpServer::RefusedPort());
    ASSERT_TRUE(StepUntil([&] { return !events.empty(); }));
    EXPECT_EQ(events, Strings{"connect failed"});
    manager->Init();
    EXPECT_EQ(events, Strings{"connect failed"});
}

TEST_F(NetClientTest, TheFlagFollowsTheFramesThePumpSees) {
    RecordCallbacks();
    manager->Init();
    EXPECT_FALSE(Connection()->IsConnected());
    Connection()->Connect("127.0.0.1", port);
    EXPECT_FALSE(Connection()->IsConnected());  // no pump yet, whatever the transport knows
    ASSERT_TRUE(StepUntil([&] { return Connection()->IsConnected(); }));
    // Inside the disconnect callback the connection already answers as disconnected.
    bool inside = true;
    manager->onDisconnectCallback = [&] { inside = Connection()->IsConnected(); };
    server.CloseAll();
    ASSERT_TRUE(StepUntil([&] { return Client()->netObj == nullptr; }));
    EXPECT_FALSE(inside);
}

TEST_F(NetClientTest, PacketsAreHandedOutInOrderToEveryHandler) {
    Connect();
    Strings second;
    Connection()->SetServerCommandHandler(
        [&](int32_t cmd) { second.push_back("cmd " + std::to_string(cmd)); });
    onPacket = [&](int32_t) { events.push_back("field " + std::to_string(Connection()->UnpackInt(4))); };
    Bytes burst = testkit::Burst(11, 3, 4);
    server.SendToAll(burst);
    ASSERT_TRUE(StepUntilEvents(6));
    EXPECT_EQ(events, (Strings{"cmd 11", "field 0", "cmd 11", "field 1", "cmd 11", "field 2"}));
    EXPECT_EQ(second, (Strings{"cmd 11", "cmd 11", "cmd 11"}));
}

TEST_F(NetClientTest, AHandlerThatDisconnectsStopsTheDrain) {
    Connect();
    onPacket = [&](int32_t) {
        Connection()->Disconnect();
        events.push_back("after disconnect");
    };
    server.SendToAll(testkit::Burst(12, 3, 4));
    ASSERT_TRUE(StepUntil([&] { return events.size() >= 3; }));
    Frames(5);
    // The disconnect callback runs inside the handler; the other packets never arrive.
    EXPECT_EQ(events, (Strings{"cmd 12", "disconnect", "after disconnect"}));
    EXPECT_FALSE(Client()->Owner().ActiveSelf());
}

TEST_F(NetClientTest, AHandlerThatSetsTheNetworkUpAnewEndsTheOldClientsDrain) {
    Connect();
    onPacket = [&](int32_t) { manager->Init(); };  // destroys the client whose pump is running
    server.SendToAll(testkit::Burst(13, 3, 4));
    ASSERT_TRUE(StepUntil([&] { return events.size() >= 2; }));
    Frames(5);
    EXPECT_EQ(events, (Strings{"cmd 13", "disconnect"}));
    EXPECT_NE(Client(), nullptr);
    EXPECT_NE(Client()->netObj, nullptr);
}

TEST_F(NetClientTest, ASetUpFromTheOldClientsDisconnectCallbackIsRefused) {
    Connect();
    int nested = 0;
    manager->onDisconnectCallback = [&] {
        ++nested;
        manager->Init();
    };
    manager->Init();
    EXPECT_EQ(nested, 1);
    EXPECT_TRUE(log.Contains("NetworkMgr.Init: called while a network set-up runs"));
    // The outer set-up completed.
    ASSERT_NE(Client(), nullptr);
    EXPECT_EQ(KVPublic::VL::VLInterfaceMgr::GetInstance().GetNetInstance(), Client());
    EXPECT_EQ(Client()->Owner().Parent(), &manager->Owner());
    EXPECT_EQ(manager->Owner().ChildCount(), 1u);
    manager->onDisconnectCallback = nullptr;  // the quit drops the new client; `nested` is gone by then
}

TEST_F(NetClientTest, TheLastPacketsBeforeTheServerClosesArrive) {
    Connect();
    server.SendToAll(testkit::Burst(14, 3, 4));
    server.CloseAll();
    ASSERT_TRUE(StepUntilEvents(4));
    EXPECT_EQ(events, (Strings{"cmd 14", "cmd 14", "cmd 14", "disconnect"}));
}

TEST_F(NetClientTest, ConnectionAttemptsThatFail) {
    RecordCallbacks();
    struct Case {
        const char* what;
        std::string host;
        int32_t port;
    };
    const Case cases[] = {
        {"a refused port", "127.0.0.1", testkit::HttpServer::RefusedPort()},
        {"port 65536 is port 0", "127.0.0.1", 65536},
        {"a name", "localhost", port},
        {"a text with a NUL inside", std::string("127.0.0.1\0x", 11), port},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        events.clear();
        manager->Init();
        Connection()->Connect(c.host, c.port);
        ASSERT_TRUE(StepUntil([&] { return !events.empty(); }));
        Frames(2);
        EXPECT_EQ(events, Strings{"connect failed"});
        EXPECT_EQ(Client()->netObj, nullptr);
    }
    EXPECT_TRUE(
        log.Contains("KVNetClient.Connect: port 65536 is out of range; its low 16 bits (0) are used"));
}

TEST_F(NetClientTest, AConnectionThatNeverCompletesTimesOut) {
    KVPublic::KVNet::KNetDll::KNet_SetConfig(
        static_cast<int32_t>(KVPublic::KVNet::KNetObject::TConfigType::TIMEOUT_SES_HELLO), 300);
    RecordCallbacks();
    manager->Init();
    Connection()->Connect("127.0.0.1", testkit::HttpServer::UnansweredPort());
    Frames(4);
    EXPECT_TRUE(events.empty());
    ASSERT_TRUE(StepUntil([&] { return !events.empty(); }));
    EXPECT_EQ(events, Strings{"connect failed"});
}

TEST_F(NetClientTest, ScriptOnlyFieldsOnTheWire) {
    server.SetBehaviour({testkit::GameServer::Echo::Frames});
    Connect();
    auto c = std::dynamic_pointer_cast<KVNetClient>(Connection());
    c->PacketPrepare(20);
    c->PacketAddLong(-1, 8);
    c->PacketAddLuaS("\xE4\xB8\xAD\xE6\x96\x87");  // two characters of 3 bytes: a field 2 bytes wide
    c->PacketAddSL(std::string(300, 'x'));         // too long for a 1-byte prefix: left out, with a warning
    c->PacketAddLuaBinaryS("json", 2);
    EXPECT_THROW(c->PacketAddLuaBinaryS(std::string(300, 'y')), engine::ArgumentError);
    EXPECT_THROW(c->PacketJson("z", 0), engine::ArgumentError);
    c->PacketAddI(0, 1);  // an empty length-prefixed text
    c->PacketAddI(0, 1);
    c->PacketAddI(7, 1);
    c->PacketSend();
    ASSERT_TRUE(StepUntilEvents(1));
    EXPECT_EQ(server.Received().at(0).fields, (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xE4,
                                                     0xB8, 4, 0, 'j', 's', 'o', 'n', 0, 0, 7}));
    EXPECT_TRUE(log.Contains("a text of 300 bytes does not fit a length prefix of 1 bytes; it is left out"));
    EXPECT_TRUE(log.Contains("the text's 6 UTF-8 bytes are cut to its width of 2"));
}

TEST_F(NetClientTest, ScriptOnlyReaders) {
    Connect();
    std::vector<std::string> read;
    onPacket = [&](int32_t) {
        auto c = std::dynamic_pointer_cast<KVNetClient>(Connection());
        read.push_back(c->UnpackSL());
        read.push_back(c->UnPacketLuaBinaryS());
        read.push_back(std::to_string(c->UnpackInt(1)));  // a prefix of 0 left the next field unread
        read.push_back(c->UnpackSL(2));
        read.push_back(c->UnPacketJson(4));
        read.push_back(c->UnpackSL(4));  // a negative prefix: ""
        read.push_back(c->UnpackSL());   // a prefix larger than what remains: the shorter text
    };
    server.SendToAll(testkit::Frame(
        21, testkit::Fields().I(0, 1).I(0, 1).I(9, 1).SL("ab", 2).SL("{}", 4).I(-1, 4).I(200, 1).Raw(
                engine::AsBytes("tail"))));
    ASSERT_TRUE(StepUntilEvents(1));
    EXPECT_EQ(read, (Strings{"", "", "9", "ab", "{}", "", "tail"}));
}

TEST_F(NetClientTest, AConnectionObjectOutlivesItsClient) {
    Connect();
    auto held = Connection();
    engine::DestroyImmediate(manager->NetClientObject());
    EXPECT_EQ(events, Strings{"disconnect"});
    EXPECT_FALSE(held->IsConnected());
    held->PacketPrepare(1);
    held->PacketAddI(1, 1);
    held->PacketSend();
    held->SetServerCommandHandler([](int32_t) {});
    held->Connect("127.0.0.1", port);
    held->Disconnect();
    EXPECT_EQ(held->UnpackBinaryString(0), std::nullopt);
    // A connection made while the registry holds something other than a network client has no client.
    KVPublic::VL::VLInterfaceMgr::GetInstance().SetNetInstance(&manager->Owner());
    KVNetClient stray;
    EXPECT_EQ(stray.Client(), nullptr);
    EXPECT_EQ(stray.UnpackInt(1), 0);
}

TEST_F(NetClientTest, QuittingWithALiveConnectionDropsItWithItsCallback) {
    Connect();
    player->Quit();
    player->Step(nettest::kDt);
    EXPECT_EQ(events, Strings{"disconnect"});
    // The server sees the connection end (the player has stopped: real time only).
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (server.OpenCount() != 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(server.OpenCount(), 0u);
}

}  // namespace

// The login queue against the test game server: its messages read into dictionaries and routed by type,
// the ping reply, the default panel and its exit button, the callbacks of the facade, and the queue episode
// of a full server, from C++ and from the cases of net/tests/lua/QueueTest.lua.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Resources.h"
#include "engine/ui/Selectable.h"
#include "framework/sdk/ui/PanelManger.h"
#include "net/VLPublicProtocol.h"
#include "net/queue/NetQueue.h"
#include "net/queue/QueueMgr.h"
#include "net/queue/QueuePanel.h"
#include "net/queue/QueueProxy.h"
#include "net/tests/NetFixture.h"
#include "testkit/net/QueueScenario.h"

namespace {

using namespace KVPublic::VL::Queue;
using Strings = std::vector<std::string>;

// Takes ints so that hex numbers and character literals can be mixed in one list; each is cut to
// its low byte.
engine::Bytes Hex(std::initializer_list<int> bytes) {
    engine::Bytes out;
    for (int b : bytes)
        out.push_back(static_cast<uint8_t>(b));
    return out;
}

// Each test has a connected client and the real queue objects, with the test game server at the
// other end. Messages go out through Deliver or a QueueScenario, pass through the handler table to
// the queue, and end in heard or in the panel; what the client sends back is read from the server
// by Sent.
class Queue : public nettest::NetFixture {
protected:
    void SetUp() override {
        NetFixture::SetUp();
        engine::Device().dataPath = std::string(GH_SOURCE_DIR) + "/app";  // the built-in "prefab/QueuePanel"
        RecordCallbacks();
        manager->Init();
        Connect();
    }
    void TearDown() override {
        // These singletons would otherwise last into the next test, along with the proxy's
        // callbacks, which capture this. They go before the base fixture takes down the connection
        // they use.
        QueueProxy::DestroyInstance();
        QueueMgr::DestroyInstance();
        NetQueue::DestroyInstance();
        KVPublic::UI::PanelManger::DestroyInstance();
        NetFixture::TearDown();
    }
    // Separate from SetUp because a test calls it again after making a new client. The callback
    // looks up Connection() at each packet, so the dispatch follows the new client.
    void Connect() {
        Connection()->Connect("127.0.0.1", port);
        ASSERT_TRUE(StepUntil([&] { return Connection()->IsConnected(); }));
        onPacket = [this](int32_t cmd) {
            if (cmd == 209) VLPublicProtocol::GetInstance().GS2CPublic(Connection().get());
        };
    }
    // Sends the frames and steps until the client has handed them all out.
    void Deliver(std::initializer_list<engine::Bytes> frames) {
        const size_t want = events.size() + frames.size();
        for (const auto& f : frames)
            server.SendToAll(f);
        ASSERT_TRUE(StepUntil([&] { return events.size() >= want; }));
    }
    // The fields of the client's packets of command 209 (sub id first), in order.
    std::vector<engine::Bytes> Sent() const {
        // Built from everything the server has received so far and never cleared, so counts run
        // from the start of the test.
        std::vector<engine::Bytes> out;
        for (const auto& p : server.Received())
            if (p.cmd == 209) out.push_back(p.fields);
        return out;
    }
    bool StepUntilSent(size_t n) {
        return StepUntil([&] { return Sent().size() >= n; });
    }
    // Callbacks recording each message as its JSON text.
    void RecordQueueCallbacks() {
        // Comparing the dumped text checks the order of the keys as well as their values.
        QueueProxy::GetInstance().SetGetQueueInfoCallback(
            [this](const QueueData& d) { heard.push_back("info " + d.dump()); });
        QueueProxy::GetInstance().SetGS2CLeaveQueueCallback(
            [this](const QueueData& d) { heard.push_back("leave " + d.dump()); });
    }
    // Null as long as no panel has been created, which the tests use to show that a message did
    // not open one.
    QueuePanel* Panel() { return KVPublic::UI::PanelManger::GetInstance().GetPanel<QueuePanel>(); }
    static std::string Shown(const engine::Ref<engine::ui::Text>& t) {
        // A missing label gives a text that no expectation matches, so the test fails with a
        // message instead of reading through null.
        return t ? t->GetText() : "<no label>";
    }

    Strings heard;
};

TEST_F(Queue, TheFramesOfTheTestServerAreThoseOfTheProtocol) {
    // The first four bytes hold the length of what follows them, low byte first: 13 is 4 bytes of
    // command (0xD1 is 209) plus 9 of data. The data is sub id 92 (0x5C), message type 1, iType 1,
    // position 300 as 2C 01, 45 seconds in one byte, then the name's byte count 2 and "S1".
    EXPECT_EQ(testkit::QueuePosition(1, 300, 45, "S1"),
              Hex({0x0D, 0, 0, 0, 0xD1, 0, 0, 0, 0x5C, 0x01, 0x01, 0x2C, 0x01, 0x2D, 0x02, 0x53, 0x31}));
    EXPECT_EQ(testkit::QueueLeft(0), Hex({0x07, 0, 0, 0, 0xD1, 0, 0, 0, 0x5C, 0x02, 0x00}));
    EXPECT_EQ(testkit::QueuePing(), Hex({0x06, 0, 0, 0, 0xD1, 0, 0, 0, 0x5C, 0x04}));
}

TEST_F(Queue, APositionGoesToTheCallbackInOrderOrWithoutOneToTheDefaultPanel) {
    QueueProxy::GetInstance().Init();
    RecordQueueCallbacks();
    Deliver({testkit::QueuePosition(1, 300, 45, "S1"), testkit::QueueLeft(7)});
    EXPECT_EQ(heard, (Strings{R"(info {"iType":1,"iPos":300,"iSecond":45,"sServerName":"S1"})",
                              R"(leave {"iErr":7})"}));
    EXPECT_TRUE(log.Contains("收到Vardel排队相关的协议，子协议号: 1"));
    // With both callbacks set, the messages went to them alone and no panel was made.
    EXPECT_EQ(Panel(), nullptr);

    // An empty callback gives the messages back to the default panel, which is created at the next
    // position.
    QueueProxy::GetInstance().SetGetQueueInfoCallback(nullptr);
    QueueProxy::GetInstance().SetGS2CLeaveQueueCallback(nullptr);
    Deliver({testkit::QueuePosition(1, 300, 45, "S1")});
    QueuePanel* panel = Panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->Owner().ActiveInHierarchy());
    EXPECT_EQ(Shown(panel->TextTitle), "服务器已满");
    EXPECT_EQ(Shown(panel->TextDesc), "你现在的排队位置是：300（预计等待45秒）");

    // A leave notice without a callback closes it; a later position updates it while it stays hidden.
    Deliver({testkit::QueueLeft(0), testkit::QueuePosition(1, 12, 3, "S1")});
    EXPECT_FALSE(panel->Owner().ActiveSelf());
    EXPECT_EQ(Shown(panel->TextDesc), "你现在的排队位置是：12（预计等待3秒）");
    // The same object as before: the later position changed the hidden panel's text and did not
    // build a second one.
    EXPECT_EQ(Panel(), panel);
}

TEST_F(Queue, TheExitButtonHidesThePanelAndCancelsTheQueue) {
    QueueProxy::GetInstance().Init();
    Deliver({testkit::QueuePosition(1, 5, 10, "S1")});
    QueuePanel* panel = Panel();
    ASSERT_NE(panel, nullptr);
    engine::GameObject* exit = panel->Owner().Find("ImageBg/ButtonExit");
    ASSERT_NE(exit, nullptr);
    exit->GetComponent<engine::ui::Button>()->onClick.Invoke();
    exit->GetComponent<engine::ui::Button>()->onClick.Invoke();  // a second click is one more cancel
    EXPECT_FALSE(panel->Owner().ActiveSelf());
    ASSERT_TRUE(StepUntilSent(2));
    // Message types are numbered separately for each direction. From the client, 1 after the sub
    // id is a cancel and 2 a ping reply, while from the server 1 is a position.
    EXPECT_EQ(Sent(), (std::vector<engine::Bytes>{Hex({0x5C, 0x01}), Hex({0x5C, 0x01})}));
}

TEST_F(Queue, APingIsAnsweredOnceWhateverCallbacksAndHowOftenInitRan) {
    // The proxy's creation, its Init and the manager's own Init: the handlers are added once.
    QueueProxy::GetInstance().Init();
    // A second registration would be refused by the handler table with a warning, but a second
    // ping handler elsewhere could double the replies; the counts below must stay at one per ping.
    QueueMgr::GetInstance().Init(false);
    RecordQueueCallbacks();
    testkit::QueueScenario queue(server);
    // Positions 3, 2 and 1 with two pings each make 6 pings. The client hears three positions and
    // one leave notice, hence the 4 awaited below, with 15 seconds of waiting time per place: 45,
    // 30, 15.
    queue.Begin({.startPos = 3, .pingsPerPosition = 2});
    ASSERT_TRUE(StepUntil([&] { return !queue.GetReport().running && heard.size() >= 4; }));
    // A second wait, because the last replies can still be on their way to the server when the
    // episode has ended.
    ASSERT_TRUE(StepUntil([&] { return queue.GetReport().repliesPerPing == std::vector<int>(6, 1); }))
        << ::testing::PrintToString(queue.GetReport().repliesPerPing);
    EXPECT_EQ(heard, (Strings{R"(info {"iType":1,"iPos":3,"iSecond":45,"sServerName":"S1"})",
                              R"(info {"iType":1,"iPos":2,"iSecond":30,"sServerName":"S1"})",
                              R"(info {"iType":1,"iPos":1,"iSecond":15,"sServerName":"S1"})",
                              R"(leave {"iErr":0})"}));
    // Gives a surplus reply time to arrive; without these frames a double answer to the last ping
    // could go unseen.
    Frames(10);
    EXPECT_EQ(queue.GetReport().repliesPerPing, std::vector<int>(6, 1));
    for (const auto& fields : Sent())
        EXPECT_EQ(fields, Hex({0x5C, 0x02}));
}

TEST_F(Queue, ACancelEndsTheEpisodeAndAPingStormIsAnsweredPingForPing) {
    QueueProxy::GetInstance().Init();
    RecordQueueCallbacks();
    testkit::QueueScenario queue(server);
    // Two positions with 50 pings each and no pause between them: 100 pings that can pile up in
    // one step of the client.
    queue.Begin({.startPos = 2, .pingsPerPosition = 50, .interval = std::chrono::milliseconds(0)});
    ASSERT_TRUE(StepUntil([&] {
        auto r = queue.GetReport();
        // The wait accepts one or more replies per ping, so it also ends when some are doubled;
        // the exact comparison after it then shows the doubles.
        return !r.running && r.repliesPerPing.size() == 100 &&
               std::all_of(r.repliesPerPing.begin(), r.repliesPerPing.end(), [](int n) { return n >= 1; });
    }));
    EXPECT_EQ(queue.GetReport().repliesPerPing, std::vector<int>(100, 1));

    // Begins at 100 with 20 ms steps so that the episode is far from its end when the cancel
    // arrives.
    queue.Begin({.startPos = 100, .interval = std::chrono::milliseconds(20)});
    // The first episode gives at most 3 entries (positions 2 and 1, then the leave notice), so a
    // fourth must come from the second episode. The cancel is thus sent only once the client is in
    // that queue.
    ASSERT_TRUE(StepUntil([&] { return heard.size() > 3; }));
    QueueProxy::GetInstance().CancelQueue();
    ASSERT_TRUE(StepUntil([&] { return !queue.GetReport().running; }));
    const auto report = queue.GetReport();
    EXPECT_TRUE(report.cancelled);
    EXPECT_EQ(report.cancels, 1);
    // A cancelled episode ends without a leave notice, so the client must not wait for one after
    // CancelQueue.
    EXPECT_FALSE(report.leaveSent);
    EXPECT_LT(report.positionsSent, 100);
}

TEST_F(Queue, MessagesOfOtherTypesOrCutShortAreReadAsFarAsTheyGo) {
    QueueProxy::GetInstance().Init();
    RecordQueueCallbacks();
    struct Case {
        const char* what;
        testkit::Fields fields;  // after the sub id
        Strings heard;
    };
    // The first field is the message type. Types other than position and leave reach no callback,
    // and fields missing at the end are read as 0 or as an empty text. In the short name the count
    // says 9 but two bytes follow, so the name is "S2".
    const std::vector<Case> cases = {
        {"type 3: the log line only", testkit::Fields().I(3, 1).I(9, 1), {}},
        {"type 5", testkit::Fields().I(5, 1), {}},
        {"type 255", testkit::Fields().I(255, 1).I(1, 4), {}},
        {"a position cut after iType",
         testkit::Fields().I(1, 1).I(2, 1),
         {R"(info {"iType":2,"iPos":0,"iSecond":0,"sServerName":""})"}},
        {"a name shorter than its count",
         testkit::Fields().I(1, 1).I(1, 1).I(7, 2).I(8, 1).I(9, 1).Raw(Hex({'S', '2'})),
         {R"(info {"iType":1,"iPos":7,"iSecond":8,"sServerName":"S2"})"}},
        {"a leave notice without iErr", testkit::Fields().I(2, 1), {R"(leave {"iErr":0})"}},
    };
    for (const auto& c : cases) {
        heard.clear();
        // Two of the cases have type 1, so without clearing, the second could pass on the first
        // one's log line.
        log.Clear();
        Deliver({testkit::PublicFrame(92, c.fields)});
        EXPECT_EQ(heard, c.heard) << c.what;
        EXPECT_TRUE(
            log.Contains("收到Vardel排队相关的协议，子协议号: " + std::to_string(c.fields.Bytes()[0])))
            << c.what;
    }
    // None of the cases is a ping, so nothing may have been sent back.
    EXPECT_TRUE(Sent().empty());
}

TEST_F(Queue, WithoutAHandlerOrAPanelAMessageIsDropped) {
    // The wire side alone: a position is read and nothing handles it.
    NetQueue::GetInstance();
    // Creating NetQueue is enough to receive the messages: both are read and logged by type, the
    // ping as 4, though neither the proxy nor the manager has been set up.
    Deliver({testkit::QueuePosition(1, 300, 45, "S1"), testkit::QueuePing()});
    EXPECT_TRUE(log.Contains("子协议号: 4"));

    // Another UI: no panel is registered, so a position without a callback is one warning.
    QueueMgr::GetInstance().Init(true);
    log.Clear();
    Deliver({testkit::QueuePosition(1, 300, 45, "S1")});
    EXPECT_TRUE(log.Contains("no queue panel"));
    EXPECT_EQ(Panel(), nullptr);
}

TEST_F(Queue, WithoutAConnectionTheRepliesWarnAndSendNothing) {
    // The connection is looked up when a message is sent, so removing it here is enough. Each of
    // the two calls then gives its own warning and returns without throwing.
    KVPublic::VL::NetClientMgr::GetInstance().SetNetInstance(nullptr);
    QueueProxy::GetInstance().CancelQueue();
    NetQueue::GetInstance().C2GSPing();
    EXPECT_EQ(log.Messages(engine::log::Type::Warning),
              (Strings{"发送Vardel排队协议，未联网", "发送Vardel排队协议，未联网"}));
    // Lets anything sent by mistake reach the server before the list is checked for being empty.
    Frames(5);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(Queue, AfterANewSetUpRepliesGoOutOnTheNewConnection) {
    QueueProxy::GetInstance().Init();
    RecordQueueCallbacks();
    manager->Init();  // a new client; the old one's connection is dropped
    Connect();
    // Waits until the server has seen the old connection close, so that SendToAll has the new one
    // as its only receiver.
    ASSERT_TRUE(StepUntil([&] { return server.OpenCount() == 1; }));
    Deliver({testkit::QueuePosition(1, 4, 2, "S9"), testkit::QueuePing()});
    ASSERT_TRUE(StepUntilSent(1));
    const auto packets = server.Received();
    ASSERT_FALSE(packets.empty());
    // Connections are counted from 1, so 2 is the one made after the second Init. The queue was
    // set up before that and must not hold on to the first client.
    EXPECT_EQ(packets.back().connection, 2u);
    EXPECT_EQ(packets.back().fields, Hex({0x5C, 0x02}));
    EXPECT_EQ(heard, (Strings{R"(info {"iType":1,"iPos":4,"iSecond":2,"sServerName":"S9"})"}));
}

// ---- from Lua

class QueueLua : public Queue {
protected:
    // The scenario is made after the base SetUp has the server running. The binder is added before
    // the test calls StartLua, so that the functions exist when the script runs; it captures this
    // and reads the scenario at each call.
    void SetUp() override {
        Queue::SetUp();
        scenario = std::make_unique<testkit::QueueScenario>(server);
        lua::AddBinder("queue tests", [this](lua::State& s) {
            lua::GlobalFunction(s, "Test.QueueBegin", [this](int32_t startPos, int32_t pings) {
                scenario->Begin({.startPos = startPos, .pingsPerPosition = pings});
            });
            lua::GlobalFunction(s, "Test.QueueRunning", [this] { return scenario->GetReport().running; });
            lua::GlobalFunction(s, "Test.QueueReplies",
                                [this] { return scenario->GetReport().repliesPerPing; });
            lua::GlobalFunction(s, "Test.QueueCancelled", [this] { return scenario->GetReport().cancelled; });
        });
    }
    void TearDown() override {
        // The scenario uses the server and so goes before the base fixture ends it. From here on
        // the bound functions would meet a null scenario, so no script may call them during the
        // rest of the teardown.
        scenario.reset();
        lua::RemoveBinder("queue tests");
        Queue::TearDown();
    }
    std::unique_ptr<testkit::QueueScenario> scenario;
};

TEST_F(QueueLua, AScriptFollowsAFullServersQueueAndCancelsIt) {
    StartLua();
    ExpectLuaCases("QueueTest");
}

}  // namespace

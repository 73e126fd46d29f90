// What the game server can do wrong, and what reaches the game: every fault ends in the connection's
// callbacks, with every packet that arrived before it, without a crash or a hang.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "native/knet/Wire.h"
#include "net/kvnet/KNetDll.h"
#include "net/kvnet/KNetObject.h"
#include "net/tests/NetFixture.h"
#include "testkit/HttpServer.h"

namespace {

using engine::Bytes;
using testkit::GameServer;
using Strings = std::vector<std::string>;

// Puts the frames into one buffer, so the server can hand them over in a single Send and what
// follows a bad frame is already on its way.
Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The smallest useful packet: a body of one 4-byte integer that repeats the command.
Bytes One(int32_t cmd) {
    return testkit::Frame(cmd, testkit::Fields().I(cmd, 4));
}

using Key = KVPublic::KVNet::KNetObject::TConfigType;

void SetConfig(Key key, uint32_t value) {
    KVPublic::KVNet::KNetDll::KNet_SetConfig(static_cast<int32_t>(key), value);
}

class Faults : public nettest::NetFixture {
protected:
    // A fresh set-up (what the one before raised is forgotten), connecting.
    void Connect(int to) {
        // The order matters: the callbacks are in place before Init, and the list is cleared after
        // Init but before Connect, so it holds the new connection's events and no others.
        RecordCallbacks();
        manager->Init();
        events.clear();
        Connection()->Connect("127.0.0.1", to);
    }
    // Steps until `want` events arrived, then a few frames more: the events as they stand.
    Strings Expect(size_t want, double seconds = 5) {
        // A time-out is not reported here. The events are returned as they are, and the caller's
        // comparison then shows which are missing.
        StepUntil([&] { return events.size() >= want; }, seconds);
        // Catches events beyond the expected ones, such as a second "disconnect".
        Frames(4);
        return events;
    }
};

TEST_F(Faults, TheServerEndsTheConnection) {
    struct Case {
        const char* what;
        Bytes sent;  // on accept, then the server closes
        Strings want;
    };
    // The body is 4 bytes, so taking off 3 leaves one: the header promises more than ever arrives.
    // The half packet must not be delivered, and only the disconnect follows.
    Bytes cut = One(3);
    cut.resize(cut.size() - 3);
    const Case cases[] = {
        {"a close after three frames",
         Join({One(1), One(2), One(3)}),
         {"cmd 1", "cmd 2", "cmd 3", "disconnect"}},
        {"a frame cut short", Join({One(1), cut}), {"cmd 1", "disconnect"}},
        {"nothing at all", {}, {"disconnect"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        events.clear();
        // Installed before Connect because it runs on accept. Sending and closing in one go means
        // the client may find data and end together, and must still hand over the packets first.
        server.OnAccept([&](GameServer::Connection& conn) {
            conn.Send(c.sent);
            conn.Close();
        });
        Connect(port);
        EXPECT_EQ(Expect(c.want.size()), c.want);
    }
}

TEST_F(Faults, FramesTheClientCannotTake) {
    struct Case {
        const char* what;
        Bytes sent;  // on accept; the server keeps the connection open
        Strings want;
    };
    // The first four end the connection at the bad header, and a good frame behind it, like
    // One(3), is not delivered. The oversized frame has only its header sent, so the client must
    // refuse it without waiting for a body. The last two are skipped without an event, and the
    // packet after them still arrives.
    const Case cases[] = {
        {"a frame longer than the limit",
         Join({One(1), testkit::Header(knet::kDefaultMaxPackSize + 1, 2), One(3)}),
         {"cmd 1", "disconnect"}},
        {"len 0", Join({One(1), testkit::Header(0, 2)}), {"cmd 1", "disconnect"}},
        {"len 3", Join({One(1), testkit::Header(3, 2)}), {"cmd 1", "disconnect"}},
        {"garbage", Join({One(1), Bytes(64, 0xFF)}), {"cmd 1", "disconnect"}},
        {"a control frame nobody knows", Join({testkit::Frame(0, Bytes{9, 1, 2, 3, 4}), One(1)}), {"cmd 1"}},
        {"command -1", Join({testkit::Frame(-1, Bytes{1}), One(1)}), {"cmd 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        events.clear();
        // The server does not close here, so a "disconnect" is the client's own decision.
        server.OnAccept([&](GameServer::Connection& conn) { conn.Send(c.sent); });
        Connect(port);
        EXPECT_EQ(Expect(c.want.size()), c.want);
    }
}

TEST_F(Faults, HowTheBytesArriveChangesNothing) {
    struct Case {
        const char* what;
        GameServer::Behaviour behaviour;
        size_t frames;
        size_t size;
    };
    GameServer::Behaviour bytewise;
    bytewise.oneByteAtATime = true;
    GameServer::Behaviour late;
    late.replyDelay = std::chrono::milliseconds(100);
    // The sizes are at least 4 bytes, so the frame's index fits in each. The large burst is 40 x
    // 200000 = 8000000 bytes, far more than arrives in one read.
    const Case cases[] = {
        {"one byte at a time", bytewise, 3, 6},
        {"many frames in one write", {}, 500, 8},
        {"a burst of large frames", {}, 40, 200000},
        {"a delay before the reply", late, 2, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        events.clear();
        server.SetBehaviour(c.behaviour);
        std::vector<int32_t> indexes;
        // The fields are read inside the callback, while the packet just delivered is the current
        // one.
        onPacket = [&](int32_t) { indexes.push_back(Connection()->UnpackInt(4)); };
        const auto start = std::chrono::steady_clock::now();
        server.OnAccept(
            [&](GameServer::Connection& conn) { conn.Send(testkit::Burst(7, c.frames, c.size)); });
        Connect(port);
        ASSERT_TRUE(StepUntil([&] { return indexes.size() >= c.frames; }, 10));
        // With 3 frames the list is 0, 1, 2: a lost, doubled or swapped frame changes it.
        std::vector<int32_t> want(c.frames);
        for (size_t i = 0; i < c.frames; ++i)
            want[i] = static_cast<int32_t>(i);
        EXPECT_EQ(indexes, want);
        // Only a lower bound, so a slow machine cannot fail it. The clock was started before
        // Connect.
        EXPECT_GE(std::chrono::steady_clock::now() - start, c.behaviour.replyDelay);
        EXPECT_TRUE(Connection()->IsConnected());
    }
}

TEST_F(Faults, AResetAfterThePacketsArrived) {
    Connect(port);
    // SendToAll reaches the connections that exist, so the server must have accepted first.
    ASSERT_TRUE(StepUntil([&] { return server.AcceptedCount() == 1; }));
    server.SendToAll(Join({One(1), One(2)}));
    // Both packets must be handled before the reset, because a reset may throw away bytes the
    // client has not read yet.
    ASSERT_TRUE(StepUntil([&] { return events.size() == 2; }));
    server.ResetAll();
    EXPECT_EQ(Expect(3), (Strings{"cmd 1", "cmd 2", "disconnect"}));
}

TEST_F(Faults, ARefusedPort) {
    Connect(testkit::HttpServer::RefusedPort());
    // A connection that never stood gives "connect failed" alone, with no "disconnect" after it.
    EXPECT_EQ(Expect(1), Strings{"connect failed"});
}

TEST_F(Faults, SilenceAndKeepAlive) {
    // The interval must stay well below the time-out, so that several pings fit in, and the 700 ms
    // wait below well above it, or the first half would prove nothing.
    SetConfig(Key::INTERVAL_SES_PING, 40);
    SetConfig(Key::TIMEOUT_SES_PING, 300);
    // A server that answers the pings keeps the connection alive past the silence time-out ...
    server.OnAccept([](GameServer::Connection& conn) { conn.Send(One(1)); });
    Connect(port);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(700);
    // Waits by stepping frames instead of sleeping, so that a disconnect during this time would be
    // recorded.
    StepUntil([&] { return std::chrono::steady_clock::now() >= until; });
    EXPECT_EQ(events, Strings{"cmd 1"});
    EXPECT_TRUE(Connection()->IsConnected());
    // ... one that does not answer them, or says nothing at all, loses it.
    GameServer::Behaviour mute;
    mute.answerPings = false;
    server.SetBehaviour(mute);
    for (bool speaks : {true, false}) {
        SCOPED_TRACE(speaks ? "no pongs" : "silent");
        events.clear();
        // Captures `speaks` by value because the server keeps the handler beyond this pass of the
        // loop.
        server.OnAccept([speaks](GameServer::Connection& conn) {
            if (speaks) conn.Send(One(1));
        });
        Connect(port);
        EXPECT_EQ(Expect(speaks ? 2 : 1), speaks ? (Strings{"cmd 1", "disconnect"}) : Strings{"disconnect"});
    }
}

TEST_F(Faults, AServerThatStopsReadingFillsTheSendQueueNotTheMemory) {
    // 1 << 20 is 1048576 bytes, room for 17 blocks of 60000. The system's own socket buffers take
    // some blocks as well, so the loop below waits for the log line and not for a fixed count.
    SetConfig(Key::LIMIT_SENDBUFF_CONNECTSOCKET, 1 << 20);
    GameServer::Behaviour deaf;
    deaf.readNothing = true;
    server.SetBehaviour(deaf);
    Connect(port);
    ASSERT_TRUE(StepUntil([&] { return Connection()->IsConnected(); }));
    const Bytes block(60000, 1);
    // The cap of 2000 blocks, 120 MB in all, only stops the loop if the queue never refuses a
    // packet.
    for (int i = 0; i < 2000 && !log.Contains("was not sent"); ++i) {
        Connection()->PacketPrepare(9);
        Connection()->PacketAddBinaryS(block, 0);
        Connection()->PacketSend();
        if (i % 16 == 0) Frames(1);
    }
    EXPECT_TRUE(log.Contains("KNetObject.PacketSend: the packet of command 9 (60008 bytes) was not sent"));
    // A full queue costs the packet that did not fit, not the connection.
    EXPECT_TRUE(Connection()->IsConnected());
}

}  // namespace

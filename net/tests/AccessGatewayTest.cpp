// The test access gateway as a client on loopback meets it: the goal preamble read exactly, the allow-list
// and the other refusals, the relay byte for byte with its half-closes and resets, and the records of each.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "net/tests/LoopbackClient.h"
#include "testkit/HttpServer.h"
#include "testkit/net/AccessGateway.h"
#include "testkit/net/GameServer.h"
#include "testkit/net/Loopback.h"

namespace {

using namespace std::chrono_literals;
using testkit::AccessGateway;
using End = AccessGateway::End;
using nettest::Client;

knet::GoalAddressPreamble Loopback(int port) {
    return {{127, 0, 0, 1}, port};
}

// The record of the only connection once it has ended (Open after 5 s).
AccessGateway::Record Ended(const AccessGateway& gateway, size_t at = 0) {
    // Each pass works on its own copy of the list, so the size test and the index read agree even
    // while the gateway adds records. `at` counts connections from 0 in the order of their
    // records.
    for (int i = 0; i < 500; ++i) {
        const std::vector<AccessGateway::Record> records = gateway.Records();
        if (records.size() > at && records[at].end != End::Open) return records[at];
        std::this_thread::sleep_for(10ms);
    }
    // One last copy once the wait is over: a record still open is returned as it stands, and a
    // missing one gives a default Record, so a caller never reads past the end of the list.
    const std::vector<AccessGateway::Record> records = gateway.Records();
    return records.size() > at ? records[at] : AccessGateway::Record{};
}

// A goal of one connection that reads until the client's end, then answers "bye" and closes.
void SayByeAtTheEnd(int fd) {
    testkit::Discard(fd);
    testkit::SendAll(fd, "bye", 3);
}

// The test framework builds a new fixture for each test, so the goal's counts of bytes and
// connections start from zero and a test may compare them exactly.
class AccessGatewayTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Raw echo is needed because the tests relay plain text such as "hello", which is not a
        // framed game packet. It is set before Start so that the first connection already gets it.
        testkit::GameServer::Behaviour raw;
        raw.echo = testkit::GameServer::Echo::Raw;
        goal.SetBehaviour(raw);
        goal.Start();
    }
    testkit::GameServer goal;  // echoes every byte
};

TEST(AccessGatewayGoal, TextsOfGoals) {
    struct Case {
        const char* text;
        bool valid;
    };
    // 65535 is the greatest port taken, with 0 and 65536 just outside the range. "080" is refused
    // for its leading zero, and the last case for what follows the number.
    const Case cases[] = {{"127.0.0.1:7101", true}, {"1.2.3.4:65535", true}, {"1.2.3.4:0", false},
                          {"1.2.3.4:65536", false}, {"1.2.3.4:080", false},  {"1.2.3.4", false},
                          {"::1:7101", false},      {"localhost:80", false}, {"1.2.3.4:80x", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto goal = testkit::ParseGoal(c.text);
        ASSERT_EQ(goal.has_value(), c.valid);
        if (goal) {
            EXPECT_EQ(testkit::GoalText(*goal), c.text);
        }
    }
}

TEST_F(AccessGatewayTest, RelaysBothWaysAfterExactlyOnePreamble) {
    // The allow-list needs the goal's port, which is known here because SetUp has already started
    // the goal.
    AccessGateway gateway({.allow = {Loopback(goal.Port())}});
    const int port = gateway.Start();
    {
        Client client(port);
        // The preamble and the first bytes in one write: the gateway takes exactly 8 for itself.
        client.Send(Loopback(goal.Port()));
        client.Send("hello");
        EXPECT_EQ(client.Read(5), "hello");
        client.Send(std::string(100000, 'x'));
        EXPECT_EQ(client.Read(100000), std::string(100000, 'x'));
        // Ends only the sending half: the client can still read, which is how it sees the goal's
        // own end on the next line.
        client.EndSending();
        EXPECT_EQ(client.ReadToEnd(), "");  // the goal saw the end and closed
    }
    const AccessGateway::Record r = Ended(gateway);
    const auto bytes = Loopback(goal.Port()).Encode();
    EXPECT_EQ(r.preamble, engine::Bytes(bytes.begin(), bytes.end()));
    // An ASSERT, because the goal is dereferenced on the next line.
    ASSERT_TRUE(r.goal && r.preambleAt);
    EXPECT_EQ(*r.goal, Loopback(goal.Port()));
    EXPECT_EQ(r.end, End::Relayed);
    EXPECT_EQ(r.closedBy, "client");
    // 5 bytes of "hello" and 100000 of 'x' make 100005. With the 8 bytes of the preamble counted
    // or passed on, the figure would be 100013.
    EXPECT_EQ(r.clientToGoal, 100005u);
    EXPECT_EQ(r.goalToClient, 100005u);
    EXPECT_EQ(goal.BytesReceived(), 100005u);  // the preamble is not passed on
    EXPECT_EQ(gateway.Records().size(), 1u);
}

TEST_F(AccessGatewayTest, RefusesWhatIsNotAnAllowedGoal) {
    const int refused = testkit::HttpServer::RefusedPort();
    struct Case {
        const char* what;
        std::string sent;  // then the client waits (keepOpen) or ends its sending
        bool keepOpen;
        End end;
        const char* closedBy;
    };
    // The encoded bytes as a string, made from a range so that zero bytes inside the address or
    // port do not cut it short.
    auto preamble = [](knet::GoalAddressPreamble g) {
        const auto b = g.Encode();
        return std::string(b.begin(), b.end());
    };
    // The three-byte texts carry an explicit length, as a plain literal would stop at its first
    // zero and send one byte. "Another port" falls back to 1 when the goal has 65535, so that the
    // list refuses it and not the range. The garbage is 16 bytes long: its first 8 are read as a
    // goal that is not on the list.
    const Case cases[] = {
        {"nothing sent", "", true, End::PreambleTimeout, "gateway"},
        {"three bytes, then the end", std::string("\x7F\x00\x00", 3), false, End::ShortPreamble, "client"},
        {"three bytes, then silence", std::string("\x7F\x00\x00", 3), true, End::PreambleTimeout, "gateway"},
        {"a goal not on the list", preamble({{127, 0, 0, 2}, goal.Port()}), true, End::NotAllowed, "gateway"},
        {"another port", preamble(Loopback(goal.Port() == 65535 ? 1 : goal.Port() + 1)), true,
         End::NotAllowed, "gateway"},
        {"port 0", preamble(Loopback(0)), true, End::NotAllowed, "gateway"},
        {"port 65536", preamble(Loopback(65536)), true, End::NotAllowed, "gateway"},
        {"a negative port", preamble(Loopback(-1)), true, End::NotAllowed, "gateway"},
        {"garbage", "GET / HTTP/1.1\r\n", true, End::NotAllowed, "gateway"},
        {"an allowed goal where nothing listens", preamble(Loopback(refused)), true, End::GoalUnreachable,
         "gateway"},
    };
    // Port 0 and 65536 as allowed: the range test alone refuses them.
    AccessGateway gateway({.allow = {Loopback(goal.Port()), Loopback(refused), Loopback(0), Loopback(65536)},
                           .preambleTimeout = 200ms});
    // With the 200 ms time-out, the two cases that stay silent with fewer than 8 bytes sent end
    // quickly. With keepOpen the client never ends its sending, so there the gateway has to close
    // by itself.
    const int port = gateway.Start();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        Client client(port);
        if (!c.sent.empty()) client.Send(c.sent);
        if (!c.keepOpen) client.EndSending();
        // Either ending is accepted, since closing a socket that still holds unread bytes, as the
        // garbage case leaves, can reach the client as a reset instead of a plain end.
        const std::string answer = client.ReadToEnd();
        EXPECT_TRUE(answer == "" || answer == "reset") << answer;  // closed, nothing relayed
        // The cases run one after another with one connection each, so case i is record i.
        const AccessGateway::Record r = Ended(gateway, i);
        EXPECT_EQ(r.end, c.end);
        EXPECT_EQ(r.closedBy, c.closedBy);
        // The record keeps what was received up to 8 bytes: 0, 3 or 8 here, and 8 of the garbage's
        // 16.
        EXPECT_EQ(r.preamble.size(), std::min<size_t>(c.sent.size(), 8));
        // A goal is recorded as soon as 8 bytes are in, also when it is then refused, so a record
        // shows what was asked for.
        EXPECT_EQ(r.goal.has_value(), c.sent.size() >= 8);
    }
    // Refusal comes before any connection to the goal, so the goal has not accepted even one that
    // was closed again at once.
    EXPECT_EQ(goal.AcceptedCount(), 0u);
    EXPECT_EQ(gateway.OpenCount(), 0u);
}

TEST_F(AccessGatewayTest, BytesSentWhileTheGoalIsReachedGoFirst) {
    // The delay holds the gateway between reading the preamble and reaching the goal, so "first,"
    // and "second," arrive when there is nowhere to pass them yet.
    AccessGateway gateway({.allow = {Loopback(goal.Port())}, .connectDelay = 150ms});
    Client client(gateway.Start());
    client.Send(Loopback(goal.Port()));
    client.Send("first,");
    client.Send("second,");
    std::this_thread::sleep_for(200ms);  // the goal is reached meanwhile
    client.Send("third");
    // 6 + 7 + 5 = 18 bytes. Bytes held back during the delay must come out before "third", in the
    // order they were sent.
    EXPECT_EQ(client.Read(18), "first,second,third");
}

TEST_F(AccessGatewayTest, AnEndOfSendingIsPassedOnEachWay) {
    // This goal answers only after it has seen the end of the client's sending. "bye" therefore
    // arrives only if the gateway passes that end on and still keeps the way back open.
    testkit::OneConnectionPeer bye(SayByeAtTheEnd);
    AccessGateway gateway({.allow = {Loopback(bye.Port())}});
    Client client(gateway.Start());
    client.Send(Loopback(bye.Port()));
    client.Send("data");
    client.EndSending();
    EXPECT_EQ(client.ReadToEnd(), "bye");  // the goal answered after it saw the client's end
    const AccessGateway::Record r = Ended(gateway);
    EXPECT_EQ(r.end, End::Relayed);
    EXPECT_EQ(r.closedBy, "client");
    EXPECT_EQ(r.clientToGoal, 4u);
    EXPECT_EQ(r.goalToClient, 3u);
}

TEST_F(AccessGatewayTest, AResetOfEitherSideEndsBoth) {
    AccessGateway gateway({.allow = {Loopback(goal.Port())}});
    const int port = gateway.Start();
    {
        Client client(port);
        client.Send(Loopback(goal.Port()));
        client.Send("ping");
        // The echo proves that the relay stands, so the reset that follows hits a relayed
        // connection and not one still being set up.
        ASSERT_EQ(client.Read(4), "ping");
        client.Reset();
        const AccessGateway::Record r = Ended(gateway, 0);
        EXPECT_EQ(r.closedBy, "client reset");
        // The goal notices the end on its own thread, some time after the gateway's record is
        // closed, so its count is polled for up to about 5 s.
        for (int i = 0; i < 500 && goal.OpenCount() > 0; ++i)
            std::this_thread::sleep_for(10ms);
        EXPECT_EQ(goal.OpenCount(), 0u);
    }
    {
        Client client(port);
        client.Send(Loopback(goal.Port()));
        client.Send("ping");
        ASSERT_EQ(client.Read(4), "ping");
        goal.ResetAll();
        // The goal's reset must reach the client as a reset. A plain end would look like an
        // orderly close.
        EXPECT_EQ(client.ReadToEnd(), "reset");
        // Index 1, because the block above made record 0 on the same gateway.
        const AccessGateway::Record r = Ended(gateway, 1);
        EXPECT_EQ(r.end, End::Relayed);
        EXPECT_EQ(r.closedBy, "goal reset");
    }
}

TEST_F(AccessGatewayTest, StopClosesWhatIsOpen) {
    AccessGateway gateway({.allow = {Loopback(goal.Port())}});
    const int port = gateway.Start();
    // Two stages at once: `relayed` gets as far as the goal, while `waiting` sends nothing and
    // stays in front of its preamble.
    Client relayed(port), waiting(port);
    relayed.Send(Loopback(goal.Port()));
    relayed.Send("ping");
    ASSERT_EQ(relayed.Read(4), "ping");
    // The echo shows only that the first connection was taken. Without this wait Stop could come
    // before the second has a record, and the loop below would check one record instead of two.
    for (int i = 0; i < 500 && gateway.Records().size() < 2; ++i)
        std::this_thread::sleep_for(10ms);
    gateway.Stop();
    EXPECT_EQ(relayed.ReadToEnd(), "");
    EXPECT_EQ(waiting.ReadToEnd(), "");
    // The records outlive Stop, and both stages must end in the same way.
    for (const AccessGateway::Record& r : gateway.Records()) {
        EXPECT_EQ(r.end, End::Stopped);
        EXPECT_EQ(r.closedBy, "gateway");
    }
    EXPECT_EQ(gateway.OpenCount(), 0u);
}

}  // namespace

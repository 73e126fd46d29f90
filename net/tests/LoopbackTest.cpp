// The loopback set-ups the benchmarks share with these tests: an echo round of a knet client gives back every
// byte it sent, and reports a connection that ends instead of waiting for it forever; a raw client reaches a
// peer and says when there is none.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "testkit/net/Loopback.h"

namespace {

TEST(Loopback, AnEchoRoundGetsBackEveryPacketItSent) {
    KNetHandle h = testkit::ConnectedKnetClient(testkit::RawEchoServer().Port());
    ASSERT_EQ(KNet_IsConnected(h), 1);
    for (size_t size : {1u, 256u, 4096u}) {
        const std::vector<uint8_t> payload(size, 0x5A);
        EXPECT_EQ(testkit::EchoPackets(h, 1000, payload, 64), static_cast<int64_t>(64 * size)) << size;
    }
    KNet_DestroyNetClient(h);
}

TEST(Loopback, AnEchoRoundOnAConnectionThatEndsSaysSo) {
    testkit::OneConnectionPeer closes([](int) {});  // closes at once
    KNetHandle h = testkit::ConnectedKnetClient(closes.Port());
    EXPECT_EQ(testkit::EchoPackets(h, 1000, std::vector<uint8_t>(16, 1), 4), -1);
    KNet_DestroyNetClient(h);
}

TEST(Loopback, ARawClientReachesAPeerOrSaysThereIsNone) {
    std::string seen;
    int port = 0;
    {
        testkit::OneConnectionPeer peer([&seen](int fd) {
            char buf[16];
            for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;)
                seen.append(buf, static_cast<size_t>(n));
            testkit::SendAll(fd, "bye", 3);
        });
        port = peer.Port();
        const int fd = testkit::RawLoopbackClient(port);
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(testkit::SendAll(fd, "hello, peer", 11));
        ::shutdown(fd, SHUT_WR);
        char answer[8] = {};
        EXPECT_EQ(::recv(fd, answer, sizeof answer, MSG_WAITALL), 3);
        EXPECT_EQ(std::string(answer), "bye");
        ::close(fd);
    }
    EXPECT_EQ(seen, "hello, peer");
    EXPECT_EQ(testkit::RawLoopbackClient(port), -1);  // the peer has gone
}

}  // namespace

// The C entry points of knet against a peer on loopback that the test drives byte by byte.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "native/knet/Config.h"
#include "native/knet/PacketWriter.h"
#include "native/knet/Wire.h"
#include "native/knet/knet.h"

namespace {

using Bytes = std::vector<uint8_t>;
using namespace std::chrono_literals;

// A listening loopback socket and the one connection it accepts.
class Peer {
public:
    Peer() {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_listen, 4);
        socklen_t len = sizeof a;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
    }
    ~Peer() {
        Close();
        ::close(m_listen);
    }
    uint16_t Port() const { return m_port; }
    bool Accept() {
        pollfd p{m_listen, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0) return false;
        m_conn = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        return m_conn >= 0;
    }
    void Send(const Bytes& b) {
        ASSERT_EQ(::send(m_conn, b.data(), b.size(), MSG_NOSIGNAL), (ssize_t)b.size());
    }
    // Exactly n bytes, or what arrived within the time limit.
    Bytes Receive(size_t n, std::chrono::milliseconds limit = 5000ms) {
        Bytes out;
        auto until = std::chrono::steady_clock::now() + limit;
        while (out.size() < n && std::chrono::steady_clock::now() < until) {
            pollfd p{m_conn, POLLIN, 10};
            if (::poll(&p, 1, 10) <= 0) continue;
            uint8_t buf[65536];
            ssize_t got = ::recv(m_conn, buf, std::min(sizeof buf, n - out.size()), 0);
            if (got <= 0) break;
            out.insert(out.end(), buf, buf + got);
        }
        return out;
    }
    void Close() {
        if (m_conn >= 0) ::close(m_conn);
        m_conn = -1;
    }
    int Fd() const { return m_conn; }

private:
    int m_listen = -1;
    int m_conn = -1;
    uint16_t m_port = 0;
};

Bytes Frame(int32_t cmd, Bytes fields = {}) {
    return knet::PacketWriter::Encode(cmd, fields);
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Processes the client until the predicate holds; false after 5 s.
bool Pump(KNetHandle h, const std::function<bool()>& done) {
    auto until = std::chrono::steady_clock::now() + 5s;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        KNet_Process(h);
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

class KnetClient : public ::testing::Test {
protected:
    void TearDown() override {
        if (h) KNet_DestroyNetClient(h);
        knet::ResetSettings();
    }
    // A client connected to the peer, with the connection accepted.
    void Connect() {
        h = KNet_NewNetClient(1);
        ASSERT_EQ(KNet_ConnectTcp(h, "127.0.0.1", peer.Port()), 0);
        ASSERT_TRUE(peer.Accept());
        ASSERT_TRUE(Pump(h, [&] { return KNet_IsConnected(h) == 1; }));
    }
    void SendPacket(int32_t cmd, int32_t value) {
        KNet_SendPacketBegin(h, cmd);
        KNet_PacketAddI(h, value, 4);
        KNet_SendPacketEnd(h);
    }
    // The packets received, as (cmd, fields), until none is waiting.
    std::vector<std::pair<int32_t, Bytes>> Drain() {
        std::vector<std::pair<int32_t, Bytes>> out;
        for (int32_t cmd = KNet_RecvPacket(h); cmd > 0; cmd = KNet_RecvPacket(h)) {
            int32_t n = 0;
            const uint8_t* p = KNet_UnpackBinaryS(h, 0, &n);
            out.emplace_back(cmd, Bytes(p, p + n));
        }
        return out;
    }

    Peer peer;
    KNetHandle h = nullptr;
};

TEST_F(KnetClient, NoClientAndRefusedUses) {
    EXPECT_EQ(KNet_NewNetClient(2), nullptr);
    EXPECT_EQ(KNet_IsConnected(nullptr), -1);
    EXPECT_EQ(KNet_RecvPacket(nullptr), 0);
    EXPECT_EQ(KNet_UnpackInt(nullptr, 4), 0);
    int32_t n = 7;
    EXPECT_EQ(KNet_UnpackBinaryS(nullptr, 4, &n), nullptr);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(KNet_SendPacketBegin(nullptr, 1), -1);
    EXPECT_EQ(KNet_ConnectTcp(nullptr, "127.0.0.1", 1), -1);
    KNet_Process(nullptr);
    KNet_DestroyNetClient(nullptr);

    // A fresh client: idle; a packet finished before connecting is refused and never reaches a peer.
    h = KNet_NewNetClient(1);
    EXPECT_EQ(KNet_IsConnected(h), 0);
    EXPECT_EQ(KNet_PacketAddI(h, 1, 1), -1);  // no open packet
    EXPECT_EQ(KNet_SendPacketBegin(h, 0), -1);
    EXPECT_EQ(KNet_SendPacketBegin(h, 5), 0);
    EXPECT_EQ(KNet_PacketAddI(h, 1, 1), 1);
    EXPECT_EQ(KNet_SendPacketEnd(h), -1);
    EXPECT_EQ(KNet_SendPacketEnd(h), -1);  // nothing open any more
    const uint8_t raw[] = {1, 2};
    EXPECT_EQ(KNet_NakeSend(h, raw, 2), -1);
    EXPECT_EQ(KNet_UnpackBinaryS(h, 0, nullptr), nullptr);  // no current packet; a null count is fine
    EXPECT_EQ(KNet_GetRttList(h, nullptr, 5), 0);
    EXPECT_EQ(KNet_ConnectUdp(h, "127.0.0.1", 1), -1);

    // Host texts are numeric addresses, and port 0 is no port: the attempt fails at once, for good.
    for (const char* host : {"localhost", "", "127.0.0.1:80", "1.2.3"}) {
        KNetHandle c = KNet_NewNetClient(1);
        EXPECT_EQ(KNet_ConnectTcp(c, host, 80), -1) << host;
        EXPECT_EQ(KNet_IsConnected(c), -1) << host;
        EXPECT_EQ(KNet_ConnectTcp(c, "127.0.0.1", peer.Port()), -1) << host;  // final
        KNet_DestroyNetClient(c);
    }
    KNetHandle c = KNet_NewNetClient(1);
    EXPECT_EQ(KNet_ConnectTcp(c, nullptr, 80), -1);
    KNet_DestroyNetClient(c);
    c = KNet_NewNetClient(1);
    EXPECT_EQ(KNet_ConnectTcp(c, "127.0.0.1", 0), -1);
    EXPECT_EQ(KNet_IsConnected(c), -1);
    KNet_DestroyNetClient(c);
}

TEST_F(KnetClient, ARefusedConnectionFails) {
    // A port bound but not listening answers a connection attempt with a reset.
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    h = KNet_NewNetClient(1);
    EXPECT_EQ(KNet_ConnectTcp(h, "127.0.0.1", ntohs(a.sin_port)), 0);
    EXPECT_EQ(KNet_ConnectTcp(h, "127.0.0.1", ntohs(a.sin_port)), -1);  // a second call changes nothing
    SendPacket(3, 3);                                                   // queued while connecting ...
    EXPECT_TRUE(Pump(h, [&] { return KNet_IsConnected(h) == -1; }));
    EXPECT_EQ(KNet_SendPacketBegin(h, 3), 0);  // ... thrown away; building is allowed, sending is not
    EXPECT_EQ(KNet_SendPacketEnd(h), -1);
    ::close(s);
}

TEST_F(KnetClient, PacketsAndRawBytesLeaveInCallOrderOnceConnected) {
    h = KNet_NewNetClient(1);
    ASSERT_EQ(KNet_ConnectTcp(h, "::ffff:127.0.0.1", peer.Port()), 0);  // an IPv6 text of the same host
    const uint8_t preamble[] = {'G', 'O'};
    EXPECT_EQ(KNet_NakeSend(h, preamble, 2), 2);
    EXPECT_EQ(KNet_NakeSend(h, nullptr, 2), -1);
    EXPECT_EQ(KNet_NakeSend(h, preamble, 0), -1);
    SendPacket(1, 10);
    // A half-built packet is discarded by the next Begin: it never continues into another sender's packet.
    KNet_SendPacketBegin(h, 2);
    KNet_PacketAddI(h, 99, 1);
    SendPacket(2, 20);
    ASSERT_TRUE(peer.Accept());
    EXPECT_TRUE(Pump(h, [&] { return KNet_IsConnected(h) == 1; }));
    Bytes want = Concat({{'G', 'O'}, Frame(1, {10, 0, 0, 0}), Frame(2, {20, 0, 0, 0})});
    EXPECT_EQ(peer.Receive(want.size()), want);
    // Connected, a packet leaves at once.
    SendPacket(3, -1);
    EXPECT_EQ(peer.Receive(12), Frame(3, {0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST_F(KnetClient, ReceivedFramesAndControlFrames) {
    Connect();
    const Bytes fixture = {0x1E, 0,    0,    0,    0xE8, 0x03, 0,    0,    0x01, 0x2C, 0x01, 0xFB,
                           0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x61,
                           0x62, 0,    0,    0x06, 0x68, 0xC3, 0xA9, 0x6C, 0x6C, 0x6F};
    Bytes stream = Concat({Frame(-1, {1, 2, 3}),       // dropped and counted
                           Frame(0, {9, 1, 0, 0, 0}),  // a control type nobody knows: ignored
                           Frame(0, {1, 7, 0, 0, 0}),  // a ping: answered
                           fixture, Frame(209, {0xE0})});
    // One byte at a time: the same packets as in one write.
    for (uint8_t b : stream)
        peer.Send({b});
    ASSERT_TRUE(Pump(h, [&] { return KNet_RecvAll(h) == 2; }));
    EXPECT_EQ(peer.Receive(13), Frame(0, {2, 7, 0, 0, 0}));  // the pong carries the ping's number

    ASSERT_EQ(KNet_RecvPacket(h), 1000);
    EXPECT_EQ(KNet_UnpackInt(h, 1), 1);
    EXPECT_EQ(KNet_UnpackInt(h, 2), 300);
    EXPECT_EQ(KNet_UnpackInt(h, 4), -5);
    int32_t n = 0;
    const uint8_t* p = KNet_UnpackBinaryS(h, 8, &n);
    EXPECT_EQ(Bytes(p, p + n), Bytes(8, 0xFF));
    p = KNet_UnpackBinaryS(h, 4, &n);
    EXPECT_EQ(Bytes(p, p + n), (Bytes{'a', 'b', 0, 0}));
    EXPECT_EQ(KNet_UnpackInt(h, 1), 6);
    p = KNet_UnpackBinaryS(h, 6, &n);
    EXPECT_EQ(std::string(p, p + n), "h\xC3\xA9llo");
    EXPECT_EQ(KNet_UnpackInt(h, 4), 0);
    EXPECT_EQ(KNet_UnpackBinaryS(h, 1, &n), nullptr);
    EXPECT_EQ(n, 0);

    ASSERT_EQ(KNet_RecvPacket(h), 209);
    p = KNet_GetPacketData(h, &n);
    EXPECT_EQ(Bytes(p, p + n), Bytes{0xE0});
    EXPECT_EQ(KNet_UnpackInt(h, 1), 224);  // narrow fields read unsigned
    EXPECT_EQ(KNet_RecvPacket(h), 0);
    EXPECT_EQ(KNet_UnpackInt(h, 1), 0);  // no current packet
}

TEST_F(KnetClient, PacketsThatArrivedBeforeTheEndAreAllDelivered) {
    Connect();
    // Three whole frames, then a frame cut by the close.
    Bytes cut = Frame(9, {1, 2, 3, 4});
    cut.resize(cut.size() - 2);
    peer.Send(Concat({Frame(5, {1}), Frame(6, {2}), Frame(7, {3}), cut}));
    peer.Close();
    ASSERT_TRUE(
        Pump(h, [&] { return KNet_RecvAll(h) == 3 && KNet_SendAll(h) == 0 && KNet_IsConnected(h) == 1; }));
    // The end was seen, but the state stays 1 while packets wait ...
    KNet_Process(h);
    std::this_thread::sleep_for(20ms);
    KNet_Process(h);
    EXPECT_EQ(KNet_IsConnected(h), 1);
    EXPECT_EQ(KNet_RecvPacket(h), 5);
    EXPECT_EQ(KNet_IsConnected(h), 1);
    EXPECT_EQ(KNet_RecvPacket(h), 6);
    EXPECT_EQ(KNet_RecvPacket(h), 7);
    EXPECT_EQ(KNet_UnpackInt(h, 1), 3);
    // ... and becomes -2 once the last one is out; the cut frame is dropped.
    EXPECT_EQ(KNet_IsConnected(h), -2);
    EXPECT_EQ(KNet_RecvPacket(h), 0);
    KNet_Process(h);
    EXPECT_EQ(KNet_IsConnected(h), -2);
    EXPECT_EQ(KNet_SendPacketBegin(h, 1), 0);
    EXPECT_EQ(KNet_SendPacketEnd(h), -1);
    EXPECT_EQ(KNet_NakeSend(h, reinterpret_cast<const uint8_t*>("x"), 1), -1);
}

TEST_F(KnetClient, AnImpossibleHeaderEndsTheConnectionAfterThePacketsBeforeIt) {
    for (uint32_t bad : {0u, 3u, knet::kDefaultMaxPackSize + 1}) {
        SCOPED_TRACE(bad);
        Connect();
        Bytes header(8, 0);
        knet::PutU32(header.data(), bad);
        peer.Send(Concat({Frame(5, {1}), header, Frame(6)}));
        ASSERT_TRUE(Pump(h, [&] { return KNet_RecvAll(h) == 1; }));
        ASSERT_TRUE(Pump(h, [&] {
            KNet_Process(h);
            return KNet_RecvPacket(h) == 5;
        }));
        EXPECT_EQ(KNet_IsConnected(h), -2);
        EXPECT_EQ(KNet_RecvPacket(h), 0);
        KNet_DestroyNetClient(h);
        h = nullptr;
        peer.Close();
    }
}

TEST_F(KnetClient, KeepAliveStartsWithThePeersFirstFrame) {
    Connect();
    EXPECT_EQ(KNet_SetPingInterval(h, 20), 0);
    auto until = std::chrono::steady_clock::now() + 80ms;
    while (std::chrono::steady_clock::now() < until)
        KNet_Process(h);
    EXPECT_TRUE(peer.Receive(1, 20ms).empty());  // no byte of the library's own before the peer spoke

    peer.Send(Frame(77));
    ASSERT_TRUE(Pump(h, [&] { return KNet_RecvAll(h) == 1; }));
    Bytes ping;
    ASSERT_TRUE(Pump(h, [&] {
        Bytes got = peer.Receive(13, 1ms);
        ping.insert(ping.end(), got.begin(), got.end());
        return ping.size() == 13;
    }));
    EXPECT_EQ(Bytes(ping.begin(), ping.begin() + 9), (Bytes{9, 0, 0, 0, 0, 0, 0, 0, 1}));
    Bytes pong = ping;
    pong[8] = 2;
    peer.Send(pong);
    int32_t rtt[12] = {};
    ASSERT_TRUE(Pump(h, [&] { return KNet_GetRttList(h, rtt, 12) == 1; }));
    EXPECT_GE(rtt[0], 0);
}

TEST_F(KnetClient, SilenceEndsTheConnection) {
    KNet_SetConfig(knet::kSilenceTimeoutKey, 60);
    Connect();
    EXPECT_TRUE(Pump(h, [&] { return KNet_IsConnected(h) == -2; }));
}

TEST_F(KnetClient, TheSendQueueIsBounded) {
    KNet_SetConfig(knet::kSendQueueKey, 256 << 10);
    Connect();
    // The peer reads nothing: the kernel's buffers fill, then the client's queue, then packets are refused.
    Bytes block(60000, 7);
    int refused = -1;
    for (int i = 0; i < 5000 && refused < 0; ++i) {
        KNet_SendPacketBegin(h, 4);
        KNet_PacketAddBinaryS(h, block.data(), static_cast<int32_t>(block.size()),
                              static_cast<int32_t>(block.size()));
        if (KNet_SendPacketEnd(h) != 0) refused = i;
        KNet_Process(h);
    }
    ASSERT_GT(refused, 0);
    EXPECT_LE(KNet_SendAll(h), 256 << 10);
    EXPECT_EQ(KNet_IsConnected(h), 1);
}

TEST_F(KnetClient, AFloodingPeerIsSlowedDownAndLosesNothing) {
    KNet_SetConfig(knet::kReceiveQueueKey, 1 << 20);
    Connect();
    constexpr int kPackets = 20000;
    std::thread writer([&] {
        Bytes all;
        for (int i = 0; i < kPackets; ++i) {
            Bytes f = Frame(1, Bytes(1000, static_cast<uint8_t>(i)));
            knet::PutU32(f.data() + 8, static_cast<uint32_t>(i));
            all.insert(all.end(), f.begin(), f.end());
        }
        ::send(peer.Fd(), all.data(), all.size(), MSG_NOSIGNAL);  // blocks until the client has read it all
    });
    // Processing without reading: the client stops reading once 1 MiB of packets wait.
    for (int i = 0; i < 200; ++i) {
        KNet_Process(h);
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_LE(KNet_RecvAll(h) * 1008, (1 << 20) + (64 << 10) + 1008);  // the limit and one read
    int next = 0;
    Pump(h, [&] {
        for (int32_t cmd = KNet_RecvPacket(h); cmd > 0; cmd = KNet_RecvPacket(h)) {
            if (KNet_UnpackInt(h, 4) != next) return true;
            ++next;
        }
        return next == kPackets;
    });
    writer.join();
    EXPECT_EQ(next, kPackets);
}

TEST_F(KnetClient, DestroyingSendsWhatWasQueued) {
    Connect();
    SendPacket(8, 1);
    SendPacket(8, 2);
    KNet_DestroyNetClient(h);
    h = nullptr;
    EXPECT_EQ(peer.Receive(24), Concat({Frame(8, {1, 0, 0, 0}), Frame(8, {2, 0, 0, 0})}));
    EXPECT_TRUE(peer.Receive(1, 100ms).empty());  // then the end of the stream
}

TEST(KnetSettings, LimitsKeysAndTheSettingsFile) {
    EXPECT_EQ(KNet_SetClientMaxPackSize(15), -1);
    EXPECT_EQ(KNet_SetClientMaxPackSize(16777217), -1);
    EXPECT_EQ(KNet_SetClientMaxPackSize(1024), 524288);
    EXPECT_EQ(KNet_SetClientMaxPackSize(524288), 1024);

    KNet_SetConfig(knet::kCryptoKey, 1);  // not built: ignored
    KNet_SetConfig(27, 5);                // the count of keys, not a key
    KNet_SetConfig(knet::kConnectTimeoutKey, 1234);
    EXPECT_EQ(knet::Configured().connectTimeoutMs, 1234u);

    EXPECT_EQ(knet::ApplyIni("[other]\nping_interval_ms=1\n[KNet]\n ping_interval_ms = 250 \nnodelay=0\n"
                             "silence_timeout_ms=-3\nconnect_timeout_ms=12x\nunknown=4\n"),
              2);
    EXPECT_EQ(knet::Configured().pingIntervalMs, 250u);
    EXPECT_FALSE(knet::Configured().noDelay);
    EXPECT_EQ(knet::Configured().silenceTimeoutMs, 30000u);

    // KNet_Init reads the file KNET_CONFIG names, once.
    knet::ResetSettings();
    std::string path = ::testing::TempDir() + "knet-settings.ini";
    std::ofstream(path) << "[knet]\nsilence_timeout_ms=4321\n";
    ::setenv("KNET_CONFIG", path.c_str(), 1);
    KNet_Init();
    EXPECT_EQ(knet::Configured().silenceTimeoutMs, 4321u);
    std::ofstream(path) << "[knet]\nsilence_timeout_ms=99\n";
    KNet_Init();
    EXPECT_EQ(knet::Configured().silenceTimeoutMs, 4321u);
    ::unsetenv("KNET_CONFIG");
    knet::ResetSettings();
}

}  // namespace

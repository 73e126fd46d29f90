// The game connection's transport over loopback, against a raw TCP client of the same bytes:
// - packets echoed per second with 64 in flight, payloads of 16, 256 and 4096 bytes: the knet client
//   (SendPacketBegin, PacketAddBinaryS, SendPacketEnd, Process, RecvPacket, UnpackBinaryS) against a raw
//   client that writes the same frames to the same echo (testkit's game server, echoing raw bytes) and splits
//   the replies at the frame lengths (goal: at least 0.5 times the raw figure);
// - the idle pump (Process, IsConnected and one RecvPacket on a quiet connection) against one poll with a
// zero
//   time-out on a quiet socket, the floor of one system call.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "native/knet/Wire.h"
#include "native/knet/knet.h"
#include "testkit/net/GameServer.h"

namespace {

constexpr int kInFlight = 64;
constexpr int32_t kCmd = 1000;

testkit::GameServer& Echo() {
    static testkit::GameServer* server = [] {
        auto* s = new testkit::GameServer();
        testkit::GameServer::Behaviour b;
        b.echo = testkit::GameServer::Echo::Raw;
        s->SetBehaviour(b);
        s->Start();
        return s;
    }();
    return *server;
}

KNetHandle ConnectedClient() {
    KNet_Init();
    KNetHandle h = KNet_NewNetClient(1);
    KNet_ConnectTcp(h, "127.0.0.1", static_cast<uint16_t>(Echo().Port()));
    while (KNet_IsConnected(h) == 0)
        KNet_Process(h);
    return h;
}

int RawClient() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int yes = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(Echo().Port()));
    ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    return fd;
}

void BM_KnetEcho(benchmark::State& state) {
    const auto size = static_cast<int32_t>(state.range(0));
    const std::vector<uint8_t> payload(static_cast<size_t>(size), 0x5A);
    KNetHandle h = ConnectedClient();
    int64_t bytes = 0;
    for (auto _ : state) {
        for (int i = 0; i < kInFlight; ++i) {
            KNet_SendPacketBegin(h, kCmd);
            KNet_PacketAddBinaryS(h, payload.data(), size, size);
            KNet_SendPacketEnd(h);
        }
        for (int got = 0; got < kInFlight;) {
            KNet_Process(h);
            for (int32_t cmd = KNet_RecvPacket(h); cmd > 0; cmd = KNet_RecvPacket(h)) {
                int32_t n = 0;
                benchmark::DoNotOptimize(KNet_UnpackBinaryS(h, size, &n));
                bytes += n;
                ++got;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kInFlight);
    state.SetBytesProcessed(bytes);
    KNet_DestroyNetClient(h);
}
BENCHMARK(BM_KnetEcho)->Arg(16)->Arg(256)->Arg(4096)->Unit(benchmark::kMicrosecond);

// Baseline: the same frames written one send each, the replies read and split at their lengths.
void BM_RawEcho(benchmark::State& state) {
    const auto size = static_cast<size_t>(state.range(0));
    std::vector<uint8_t> frame(knet::kHeaderBytes + size, 0x5A);
    knet::PutU32(frame.data(), static_cast<uint32_t>(knet::kMinLength + size));
    knet::PutU32(frame.data() + knet::kLengthBytes, kCmd);
    const int fd = RawClient();
    std::vector<uint8_t> in(1 << 20);
    size_t have = 0;
    int64_t bytes = 0;
    for (auto _ : state) {
        for (int i = 0; i < kInFlight; ++i)
            ::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
        for (int got = 0; got < kInFlight;) {
            ssize_t n = ::recv(fd, in.data() + have, in.size() - have, 0);
            if (n <= 0) {
                state.SkipWithError("the echo ended");
                break;
            }
            have += static_cast<size_t>(n);
            size_t at = 0;
            while (have - at >= knet::kLengthBytes) {
                const size_t whole = knet::kLengthBytes + knet::GetU32(in.data() + at);
                if (have - at < whole) break;
                benchmark::DoNotOptimize(in.data() + at + knet::kHeaderBytes);
                bytes += static_cast<int64_t>(whole - knet::kHeaderBytes);
                at += whole;
                ++got;
            }
            std::memmove(in.data(), in.data() + at, have - at);
            have -= at;
        }
    }
    state.SetItemsProcessed(state.iterations() * kInFlight);
    state.SetBytesProcessed(bytes);
    ::close(fd);
}
BENCHMARK(BM_RawEcho)->Arg(16)->Arg(256)->Arg(4096)->Unit(benchmark::kMicrosecond);

void BM_KnetIdlePump(benchmark::State& state) {
    KNetHandle h = ConnectedClient();
    for (auto _ : state) {
        KNet_Process(h);
        benchmark::DoNotOptimize(KNet_IsConnected(h));
        benchmark::DoNotOptimize(KNet_RecvPacket(h));
    }
    KNet_DestroyNetClient(h);
}
BENCHMARK(BM_KnetIdlePump);

// Baseline: one poll with a zero time-out on a quiet socket.
void BM_PollFloor(benchmark::State& state) {
    const int fd = RawClient();
    for (auto _ : state) {
        pollfd p{fd, POLLIN, 0};
        benchmark::DoNotOptimize(::poll(&p, 1, 0));
    }
    ::close(fd);
}
BENCHMARK(BM_PollFloor);

}  // namespace

BENCHMARK_MAIN();

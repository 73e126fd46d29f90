// The game connection's transport over loopback, against a raw TCP client of the same bytes:
// - packets echoed per second with 64 in flight, payloads of 16, 256 and 4096 bytes: the knet client
//   (SendPacketBegin, PacketAddBinaryS, SendPacketEnd, Process, RecvPacket, UnpackBinaryS) against a raw
//   client that writes the same frames to the same echo (testkit's game server, echoing raw bytes) and splits
//   the replies at the frame lengths (goal: at least 0.5 times the raw figure); the raw client also against
//   the smallest echo there can be, to show the test server is not what limits the figures;
// - building and sending: a packet of 10 fields (1-, 2- and 4-byte integers and two 16-byte fixed texts)
// built
//   field by field and sent, against one send per packet of the same bytes, both to a peer that reads and
//   discards;
// - a frame as large as the size limit (512 KiB) received and copied out, against one memcpy of as many bytes
//   (the floor: one copy), with the heap allocations per packet after warm-up (goal: at most 1);
// - the idle pump (Process, IsConnected and one RecvPacket on a quiet connection) against one poll with a
// zero
//   time-out on a quiet socket, the floor of one system call;
// - the public command's dispatch (GS2CPublic to a C++ handler) with its dispatch line written and filtered
// out
//   by the level, against a direct call of the same handler.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "bench/RatioReporter.h"
#include "engine/Log.h"
#include "framework/sdk/Log.h"
#include "native/knet/Wire.h"
#include "native/knet/knet.h"
#include "net/VLPublicProtocol.h"
#include "net/vl/NetInterface.h"
#include "testkit/AllocationCounter.h"
#include "testkit/net/Loopback.h"

namespace {

constexpr int kInFlight = 64;
constexpr int32_t kCmd = 1000;

// The port of the test game server's raw echo.
int Echo() {
    return testkit::RawEchoServer().Port();
}

// Peers of one connection, each on a thread of its own until the client closes.
// A sink reads and discards everything.
std::unique_ptr<testkit::OneConnectionPeer> Sink() {
    return std::make_unique<testkit::OneConnectionPeer>([](int fd) { testkit::Discard(fd); });
}
// A source writes the same bytes over and over.
std::unique_ptr<testkit::OneConnectionPeer> Source(std::vector<uint8_t> repeat) {
    return std::make_unique<testkit::OneConnectionPeer>([repeat = std::move(repeat)](int fd) {
        while (testkit::SendAll(fd, repeat.data(), repeat.size())) {
        }
    });
}
// An echo, the smallest there can be: one blocking read and one write at a time.
std::unique_ptr<testkit::OneConnectionPeer> MinimalEcho() {
    return std::make_unique<testkit::OneConnectionPeer>([](int fd) {
        std::vector<uint8_t> buf(1 << 16);
        for (ssize_t n; (n = ::recv(fd, buf.data(), buf.size(), 0)) > 0;)
            if (!testkit::SendAll(fd, buf.data(), static_cast<size_t>(n))) break;
    });
}

// The fields of the building benchmark, as the library writes them.
constexpr char kName[16] = "player-name";
constexpr char kKey[16] = "0123456789abcde";

std::vector<uint8_t> TenFieldFrame() {
    uint8_t f[knet::kHeaderBytes + 19 + 32] = {};
    size_t at = knet::kHeaderBytes;
    auto add = [&f, &at](uint32_t v, int len) {
        for (int i = 0; i < len; ++i)
            f[at++] = static_cast<uint8_t>(v >> (8 * i));
    };
    add(7, 1), add(300, 2), add(100000, 4), add(1, 1), add(65000, 2), add(42, 4), add(9, 1), add(12, 4);
    std::memcpy(f + at, kName, 16);
    std::memcpy(f + at + 16, kKey, 16);
    knet::PutU32(f, static_cast<uint32_t>(sizeof f - knet::kLengthBytes));
    knet::PutU32(f + knet::kLengthBytes, kCmd);
    return {f, f + sizeof f};
}

void BM_KnetEcho(benchmark::State& state) {
    const auto size = static_cast<int32_t>(state.range(0));
    const std::vector<uint8_t> payload(static_cast<size_t>(size), 0x5A);
    KNetHandle h = testkit::ConnectedKnetClient(Echo());
    int64_t bytes = 0;
    for (auto _ : state) {
        // While nothing has come back the processor goes to the echo, as the raw client's does in recv.
        const int64_t got = testkit::EchoPackets(h, kCmd, payload, kInFlight);
        if (got < 0) {
            state.SkipWithError("the connection ended");
            break;
        }
        bytes += got;
    }
    state.SetItemsProcessed(state.iterations() * kInFlight);
    state.SetBytesProcessed(bytes);
    KNet_DestroyNetClient(h);
}
BENCHMARK(BM_KnetEcho)->Arg(16)->Arg(256)->Arg(4096)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Baseline: the same frames written one send each, the replies read and split at their lengths. Argument
// "server" 0: the test game server's raw echo, as the knet client has it; 1: the smallest echo there can be
// (a thread of one blocking read and write at a time), to show that the test server is not the bottleneck.
void BM_RawEcho(benchmark::State& state) {
    const auto size = static_cast<size_t>(state.range(0));
    std::vector<uint8_t> frame(knet::kHeaderBytes + size, 0x5A);
    knet::PutU32(frame.data(), static_cast<uint32_t>(knet::kMinLength + size));
    knet::PutU32(frame.data() + knet::kLengthBytes, kCmd);
    std::unique_ptr<testkit::OneConnectionPeer> minimal;
    if (state.range(1) == 1) minimal = MinimalEcho();
    const int fd = testkit::RawLoopbackClient(minimal ? minimal->Port() : Echo());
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
BENCHMARK(BM_RawEcho)
    ->ArgNames({"size", "server"})
    ->ArgsProduct({{16, 256, 4096}, {0, 1}})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

void BM_KnetBuildAndSend(benchmark::State& state) {
    const auto sink = Sink();
    KNetHandle h = testkit::ConnectedKnetClient(sink->Port());
    const auto* name = reinterpret_cast<const uint8_t*>(kName);
    const auto* key = reinterpret_cast<const uint8_t*>(kKey);
    for (auto _ : state) {
        KNet_SendPacketBegin(h, kCmd);
        KNet_PacketAddI(h, 7, 1);
        KNet_PacketAddI(h, 300, 2);
        KNet_PacketAddI(h, 100000, 4);
        KNet_PacketAddI(h, 1, 1);
        KNet_PacketAddI(h, 65000, 2);
        KNet_PacketAddI(h, 42, 4);
        KNet_PacketAddI(h, 9, 1);
        KNet_PacketAddI(h, 12, 4);
        KNet_PacketAddBinaryS(h, name, 16, 16);
        KNet_PacketAddBinaryS(h, key, 16, 16);
        KNet_SendPacketEnd(h);  // sent at once while nothing waits in the queue
        while (KNet_SendAll(h) > (4 << 20)) {
            // the peer fell behind: wait for it, far below the queue's limit
        }
    }
    state.SetItemsProcessed(state.iterations());
    KNet_DestroyNetClient(h);
}
BENCHMARK(BM_KnetBuildAndSend);

// Baseline: the same bytes, one send per packet.
void BM_RawSend(benchmark::State& state) {
    const auto sink = Sink();
    const int fd = testkit::RawLoopbackClient(sink->Port());
    const std::vector<uint8_t> frame = TenFieldFrame();
    for (auto _ : state)
        benchmark::DoNotOptimize(::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL));
    state.SetItemsProcessed(state.iterations());
    ::close(fd);
}
BENCHMARK(BM_RawSend);

// The largest frame the limit lets through: `len` equal to the limit, 512 KiB.
std::vector<uint8_t> LargestFrame() {
    std::vector<uint8_t> f(knet::kLengthBytes + knet::kDefaultMaxPackSize, 0x5A);
    knet::PutU32(f.data(), knet::kDefaultMaxPackSize);
    knet::PutU32(f.data() + knet::kLengthBytes, kCmd);
    return f;
}

void BM_KnetLargePacket(benchmark::State& state) {
    const auto source = Source(LargestFrame());
    KNetHandle h = testkit::ConnectedKnetClient(source->Port());
    std::vector<uint8_t> out(knet::kDefaultMaxPackSize);
    auto receiveOne = [&] {
        for (;;) {
            KNet_Process(h);
            if (KNet_RecvPacket(h) > 0) break;
        }
        int32_t n = 0;
        const uint8_t* p = KNet_UnpackBinaryS(h, 0, &n);
        std::memcpy(out.data(), p, static_cast<size_t>(n));
        benchmark::DoNotOptimize(out.data());
    };
    for (int i = 0; i < 32; ++i)
        receiveOne();  // warm-up: the buffers reach their size
    const uint64_t before = testkit::AllocationCounter::All();
    for (auto _ : state)
        receiveOne();
    state.counters["allocs_per_packet"] = static_cast<double>(testkit::AllocationCounter::All() - before) /
                                          static_cast<double>(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(out.size()));
    KNet_DestroyNetClient(h);
}
BENCHMARK(BM_KnetLargePacket)->Unit(benchmark::kMicrosecond);

// Baseline: one copy of as many bytes.
void BM_CopyFloor(benchmark::State& state) {
    const std::vector<uint8_t> from(knet::kDefaultMaxPackSize, 0x5A);
    std::vector<uint8_t> out(from.size());
    for (auto _ : state) {
        std::memcpy(out.data(), from.data(), from.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(out.size()));
}
BENCHMARK(BM_CopyFloor)->Unit(benchmark::kMicrosecond);

void BM_KnetIdlePump(benchmark::State& state) {
    KNetHandle h = testkit::ConnectedKnetClient(Echo());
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
    const int fd = testkit::RawLoopbackClient(Echo());
    for (auto _ : state) {
        pollfd p{fd, POLLIN, 0};
        benchmark::DoNotOptimize(::poll(&p, 1, 0));
    }
    ::close(fd);
}
BENCHMARK(BM_PollFloor);

// A connection whose every packet is a public one of sub id 34 with one 4-byte field.
class PublicPacket final : public KVPublic::VL::NetInterface {
public:
    void SetServerCommandHandler(ServerCommandHandler) override {}
    void SetConnectFailHandler(ConnectFailHandler) override {}
    void SetDisconnectHandler(DisconnectHandler) override {}
    void SetSeed(int32_t) override {}
    void NakeSendSeed(int32_t) override {}
    void PacketPrepare(int32_t) override {}
    void PacketAddI(int32_t, int32_t) override {}
    void PacketAddS(std::string_view, int32_t) override {}
    void PacketAddBinaryS(engine::ByteView, int32_t) override {}
    void PacketSend() override {}
    int32_t NakedSendBinaryS(engine::ByteView, int32_t) override { return 0; }
    int32_t UnpackInt(int32_t len) override { return len == 1 ? 34 : ++m_value; }
    std::string UnpackString(int32_t) override { return {}; }
    std::optional<engine::Bytes> UnpackBinaryString(int32_t) override { return std::nullopt; }
    void Connect(const std::string&, int32_t) override {}
    void Disconnect() override {}
    bool IsConnected() override { return true; }
    void ProcessServerCommand() override {}

private:
    int32_t m_value = 0;
};

int64_t g_handled = 0;
void Handle(KVPublic::VL::NetInterface* net) {
    g_handled += net->UnpackInt(4);
}

// Argument 0: the dispatch line written (to the engine log, the console off); 1: filtered out by the level.
void BM_PublicDispatch(benchmark::State& state) {
    engine::log::SetConsole(false);
    VLPublicProtocol& table = VLPublicProtocol::GetInstance();
    table.RegisterMsgHandler(VLPublicMsgType::GS2C_SUB_CHAT, &Handle);
    KVPublic::Log::logLevel = state.range(0) == 0 ? KVPublic::LogLevel::Info : KVPublic::LogLevel::Warning;
    PublicPacket net;
    for (auto _ : state)
        table.GS2CPublic(&net);
    benchmark::DoNotOptimize(g_handled);
    KVPublic::Log::logLevel = KVPublic::LogLevel::Info;
    table.UnRegisterMsgHandler(VLPublicMsgType::GS2C_SUB_CHAT);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PublicDispatch)->ArgName("filtered")->Arg(0)->Arg(1);

// Baseline: the handler called directly, through the same delegate type, after reading the sub id.
void BM_DirectHandlerCall(benchmark::State& state) {
    PublicPacket net;
    NetMsgDelegate handler = &Handle;
    for (auto _ : state) {
        benchmark::DoNotOptimize(net.UnpackInt(1));
        handler(&net);
    }
    benchmark::DoNotOptimize(g_handled);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DirectHandlerCall);

}  // namespace

int main(int argc, char** argv) {
    return bench::Run(argc, argv,
                      {{"BM_KnetEcho/16", "BM_RawEcho/size:16/server:0"},
                       {"BM_KnetEcho/256", "BM_RawEcho/size:256/server:0"},
                       {"BM_KnetEcho/4096", "BM_RawEcho/size:4096/server:0"},
                       {"BM_KnetBuildAndSend", "BM_RawSend"},
                       {"BM_KnetLargePacket", "BM_CopyFloor"},
                       {"BM_KnetIdlePump", "BM_PollFloor"},
                       {"BM_PublicDispatch", "BM_DirectHandlerCall"}});
}

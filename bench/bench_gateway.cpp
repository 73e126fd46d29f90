// The test access gateway's relay on loopback, against the same traffic without it, in one run:
// - packets echoed per second with 64 in flight, payloads of 16, 256 and 4096 bytes: the knet client through
//   the gateway (the goal preamble first, then the packets) to testkit's game server echoing raw bytes,
//   against the same client connected to that echo directly (goal: at least 0.8 times the direct figure);
// - one round trip of 16 raw bytes through the gateway against the same round trip direct: what one relay hop
//   adds.
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

#include "bench/RatioReporter.h"
#include "native/knet/GoalAddressPreamble.h"
#include "native/knet/knet.h"
#include "testkit/net/AccessGateway.h"
#include "testkit/net/Loopback.h"

namespace {

constexpr int kInFlight = 64;
constexpr int32_t kCmd = 1000;

knet::GoalAddressPreamble EchoGoal() {
    return {{127, 0, 0, 1}, testkit::RawEchoServer().Port()};
}

testkit::AccessGateway& Gateway() {
    static testkit::AccessGateway* gateway = [] {
        auto* g = new testkit::AccessGateway({.allow = {EchoGoal()}});
        g->Start();
        return g;
    }();
    return *gateway;
}

// A knet client connected to the echo, through the gateway (the preamble sent first) or directly.
KNetHandle Connected(bool relayed) {
    KNetHandle h = testkit::ConnectedKnetClient(relayed ? Gateway().Port() : testkit::RawEchoServer().Port());
    if (relayed) {
        const auto preamble = EchoGoal().Encode();
        KNet_NakeSend(h, preamble.data(), static_cast<int32_t>(preamble.size()));
    }
    return h;
}

// Argument "relayed" 1: through the gateway; 0: directly.
void BM_KnetEcho(benchmark::State& state) {
    const auto size = static_cast<int32_t>(state.range(0));
    const std::vector<uint8_t> payload(static_cast<size_t>(size), 0x5A);
    KNetHandle h = Connected(state.range(1) == 1);
    for (auto _ : state) {
        // The processor is yielded to the relay and the echo while nothing has come back.
        if (testkit::EchoPackets(h, kCmd, payload, kInFlight) < 0) {
            state.SkipWithError("the connection ended");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kInFlight);
    state.SetBytesProcessed(state.iterations() * kInFlight * size);
    KNet_DestroyNetClient(h);
}
BENCHMARK(BM_KnetEcho)
    ->ArgNames({"size", "relayed"})
    ->ArgsProduct({{16, 256, 4096}, {0, 1}})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// One round trip of 16 bytes on a blocking socket. Argument "relayed" as above.
void BM_RoundTrip(benchmark::State& state) {
    const bool relayed = state.range(0) == 1;
    const int fd = testkit::RawLoopbackClient(relayed ? Gateway().Port() : testkit::RawEchoServer().Port());
    if (relayed) {
        const auto preamble = EchoGoal().Encode();
        ::send(fd, preamble.data(), preamble.size(), MSG_NOSIGNAL);
    }
    uint8_t out[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, in[16];
    for (auto _ : state) {
        ::send(fd, out, sizeof out, MSG_NOSIGNAL);
        for (size_t got = 0; got < sizeof in;) {
            const ssize_t n = ::recv(fd, in + got, sizeof in - got, 0);
            if (n <= 0) {
                state.SkipWithError("the echo ended");
                break;
            }
            got += static_cast<size_t>(n);
        }
    }
    state.SetItemsProcessed(state.iterations());
    ::close(fd);
}
BENCHMARK(BM_RoundTrip)->ArgName("relayed")->Arg(0)->Arg(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return bench::Run(argc, argv,
                      {{"BM_KnetEcho/size:16/relayed:1", "BM_KnetEcho/size:16/relayed:0"},
                       {"BM_KnetEcho/size:256/relayed:1", "BM_KnetEcho/size:256/relayed:0"},
                       {"BM_KnetEcho/size:4096/relayed:1", "BM_KnetEcho/size:4096/relayed:0"},
                       {"BM_RoundTrip/relayed:1", "BM_RoundTrip/relayed:0"}});
}

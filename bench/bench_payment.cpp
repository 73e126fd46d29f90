// The payment's split transfer against its floor in the same run: the largest receipt message (65,796 bytes)
// cut into 330 packets and handed to a packet interface that only counts what it is given, against a plain
// copy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/RatioReporter.h"
#include "engine/Bytes.h"
#include "payment/public/VLNetWrapper.h"

namespace {

using KVPublic::Purchasing::Public::VLNetWrapper;

constexpr size_t kInner = 65796;
constexpr size_t kPackets = 330;

// A connection that takes every packet and keeps nothing but counts.
class NullNet final : public VLNetObj {
public:
    bool HasConnection() const override { return true; }
    void PacketPrepare(int32_t) override {}
    void PacketSend() override { ++packets; }
    void PacketAddI(int32_t value, int32_t) override { sum += static_cast<uint32_t>(value); }
    void PacketAddS(std::string_view s, int32_t) override { bytes += s.size(); }
    void PacketAddBinaryS(engine::ByteView s, int32_t) override { bytes += s.size(); }
    int32_t UnpackInt(int32_t) override { return 0; }
    std::string UnpackString(int32_t) override { return {}; }

    size_t packets = 0, bytes = 0;
    uint64_t sum = 0;
};

void BM_SplitSend_65796(benchmark::State& state) {
    const engine::Bytes inner(kInner, 0x41);
    NullNet net;
    VLNetWrapper wrapper(&net);
    for (auto _ : state) {
        net.packets = 0;
        wrapper.SplitPacketBegin();
        wrapper.SplitPacketAddBinaryS(inner, 0);
        wrapper.SplitPacketSend(209);
        benchmark::DoNotOptimize(net.bytes);
    }
    if (net.packets != kPackets) state.SkipWithError("not 330 packets");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kInner));
}
BENCHMARK(BM_SplitSend_65796);

void BM_Copy_65796_Baseline(benchmark::State& state) {
    const engine::Bytes inner(kInner, 0x41);
    engine::Bytes to;
    for (auto _ : state) {
        to.assign(inner.begin(), inner.end());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kInner));
}
BENCHMARK(BM_Copy_65796_Baseline);

}  // namespace

int main(int argc, char** argv) {
    return bench::Run(argc, argv, {{"BM_SplitSend_65796", "BM_Copy_65796_Baseline"}});
}

// The payment's split transfer against its floor in the same run: the largest receipt message (65,796 bytes)
// cut into 330 packets and handed to a packet interface that only counts what it is given, against a plain
// copy of the same bytes. And the Google Play bridge's decoding of an owned-purchase list ("OnQueryCallback",
// 1,000 items and 8,000, so that a list built in quadratic time would show) into its records, against the
// JSON library's own parse of the same text.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "bench/RatioReporter.h"
#include "engine/Bytes.h"
#include "engine/text/Json.h"
#include "payment/googleplay/JsonRecords.h"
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

// An "OnQueryCallback" payload of `n` owned purchases, receipts of a realistic length.
std::string QueryPayload(int64_t n) {
    engine::Json list = engine::Json::array();
    for (int64_t i = 0; i < n; ++i) {
        const std::string token = "tok-" + std::to_string(i);
        list.push_back(
            engine::Json{{"sku", "coins_" + std::to_string(i % 50)},
                         {"order", "F373D1FABACBD5A8CC59F9A391B30E65"},
                         {"token", token},
                         {"receipt", engine::Json{{"orderId", "GPA.0001"},
                                                  {"productId", "coins_100"},
                                                  {"purchaseToken", token},
                                                  {"developerPayload", "F373D1FABACBD5A8CC59F9A391B30E65"}}
                                         .dump()}});
    }
    return engine::Json{{"list", list}}.dump();
}

void BM_QueryCallbackDecode(benchmark::State& state) {
    using namespace KVPublic::Purchasing::GooglePlay;
    const std::string text = QueryPayload(state.range(0));
    for (auto _ : state) {
        auto records = engine::json::FromJson<JsonFormatArray<QueryItem>>(engine::json::Parse(text));
        if (records.list.size() != static_cast<size_t>(state.range(0))) state.SkipWithError("items lost");
        benchmark::DoNotOptimize(records.list.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_QueryCallbackDecode)->Arg(1000)->Arg(8000);

void BM_QueryCallbackLibraryParse_Baseline(benchmark::State& state) {
    const std::string text = QueryPayload(state.range(0));
    for (auto _ : state) {
        engine::Json j = engine::Json::parse(text);
        benchmark::DoNotOptimize(j);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_QueryCallbackLibraryParse_Baseline)->Arg(1000)->Arg(8000);

}  // namespace

int main(int argc, char** argv) {
    return bench::Run(argc, argv,
                      {{"BM_SplitSend_65796", "BM_Copy_65796_Baseline"},
                       {"BM_QueryCallbackDecode", "BM_QueryCallbackLibraryParse_Baseline"}});
}

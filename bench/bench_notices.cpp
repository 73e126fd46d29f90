// Reading a notice file of about 1 MB into its buckets of records (the record mapper, the server-id split and
// the ordered records) against the JSON library's raw parse of the same text, the floor of any reading.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/RatioReporter.h"
#include "engine/text/Json.h"
#include "services/Notice.h"

namespace {

// About 1 MB of notices of every bucket, with texts of ordinary length.
const std::string& File() {
    static const std::string text = [] {
        std::string items;
        for (int i = 0; items.size() < (1u << 20); ++i) {
            if (i) items += ",";
            items += R"({"startDate":1714500000,"endDate":1717200000,"serverIds":"3|5| 12|0","platform":7,)"
                     R"("imgurl":"https://img.example/notice/)" +
                     std::to_string(i) + R"(.png","level":)" + std::to_string(i % 4) +
                     R"(,"summary":"Maintenance on all servers","content":"The servers will be down for )"
                     R"(maintenance from 10:00 to 12:00. Thank you for your patience.","title":"Notice )" +
                     std::to_string(i) + R"(","roll":false,"type":)" + std::to_string(i % 5) + "}";
        }
        return R"({"Code":0,"RetSucceed":true,"Succeed":true,"ext_data":{"records":0,"items":[)" + items +
               "]}}";
    }();
    return text;
}

void BM_JsonParse(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::json::Parse(File()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * File().size()));
}

void BM_ParseNotices(benchmark::State& state) {
    for (auto _ : state) {
        auto buckets = KVPublic::Notice::Notice::ParseHelper::TryParseNotices(File());
        if (!buckets || buckets->Find(0)->empty()) state.SkipWithError("the file did not parse");
        benchmark::DoNotOptimize(buckets);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * File().size()));
}

}  // namespace

BENCHMARK(BM_JsonParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseNotices)->Unit(benchmark::kMillisecond);
int main(int argc, char** argv) {
    return bench::Run(argc, argv, {{"BM_ParseNotices", "BM_JsonParse"}});
}

#pragma once
// The console report of a benchmark program, with each benchmark's ratio to its baseline in the same run.
//
// A program names its pairs (subject, baseline) and runs through bench::Run. A subject's ratio is its cost
// over the baseline's: the time per item where both count items (or bytes) per second (from those rates,
// which the library takes from CPU time unless the benchmark uses real or manual time), else the wall time
// per iteration (manual time where the benchmark sets it). Below 1 the subject is faster. A subject may have
// several baselines: the ratio to the first is the counter "time_ratio" of the subject's line when that
// baseline ran before it, and every ratio stands in the table "Ratios to baselines" after the last benchmark.
//
// A name is a run's full name ("BM_Pump/requests:1") or a family's ("BM_Pump"): a family subject pairs each
// of its runs with the baseline's run of the same arguments where there is one, else with the baseline
// named (or its first run). With repetitions the median of the repetitions is taken.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bench {

struct Pair {
    std::string subject;
    std::string baseline;
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(std::vector<Pair> pairs, OutputOptions options);

    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

    // The baseline runs paired with the run `name`, in the order the pairs were given.
    std::vector<std::string> BaselinesOf(const std::string& name) const;
    // The ratio of `subject` to `baseline` from what has been reported; < 0 while either is missing.
    double Ratio(const std::string& subject, const std::string& baseline) const;

private:
    struct Cost {
        std::vector<double> perIteration;  // seconds
        std::vector<double> perItem;       // seconds; empty without a rate counter
    };

    std::vector<Pair> m_pairs;
    std::map<std::string, Cost> m_costs;  // by run name
    std::vector<std::string> m_order;     // run names as reported
};

// Initialize, RunSpecifiedBenchmarks with the RatioReporter as the console report (another format asked for
// on the command line is used as it stands), Shutdown. The value for main to return.
int Run(int argc, char** argv, std::vector<Pair> pairs);

}  // namespace bench

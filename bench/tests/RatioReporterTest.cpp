// Which baseline run each benchmark run is paired with, and the ratio printed for it: families with the same
// arguments, a baseline family of one run, full run names within one family, names that only start alike,
// per-item against per-iteration costs, and a baseline that runs after its subject.
#include "bench/RatioReporter.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using Run = benchmark::BenchmarkReporter::Run;

// A run of `name` ("BM_A/args"): `seconds` per iteration over 10 iterations, and `rate` items per second
// when above 0.
Run MakeRun(const std::string& name, double seconds, double rate = 0) {
    Run r;
    // Only the first slash splits the name: "BM_B/iterations:5/manual_time" gives the function
    // name "BM_B" and the arguments "iterations:5/manual_time". Without a slash, find gives npos,
    // so substr takes the whole name and args stays empty.
    size_t slash = name.find('/');
    r.run_name.function_name = name.substr(0, slash);
    if (slash != std::string::npos) r.run_name.args = name.substr(slash + 1);
    r.iterations = 10;
    // The reporter's times are totals over the iterations, so 3 seconds per iteration is stored as
    // 30 with 10 iterations. Change the 10 here and in iterations together.
    r.real_accumulated_time = seconds * 10;
    r.cpu_accumulated_time = seconds * 10;
    // The counter has no flags, so the rate stands as a finished per-second figure. Leaving it
    // out, rather than storing 0, is what marks a run that does not count items.
    if (rate > 0) r.counters["items_per_second"] = benchmark::Counter(rate);
    return r;
}

struct Reported {
    std::string console;
    std::vector<std::string> baselines;  // of the subject asked about
    double ratio;                        // of the subject to its first baseline
};

// Plays the runs through a fresh reporter and collects what it printed and paired. The order of
// `runs` is part of the test, because it decides whether a baseline is already known when its
// subject is reported.
Reported Report(std::vector<bench::Pair> pairs, const std::vector<Run>& runs, const std::string& subject) {
    std::ostringstream out, err;
    // OO_None keeps colour codes out of the text, so the tests can search it for plain substrings.
    bench::RatioReporter reporter(std::move(pairs), benchmark::ConsoleReporter::OO_None);
    reporter.SetOutputStream(&out);
    reporter.SetErrorStream(&err);
    // One run per call, as if each benchmark finished on its own; a single batch would hide the
    // difference between a baseline that ran earlier and one that runs later.
    for (const Run& r : runs)
        reporter.ReportRuns({r});
    // The text is taken after Finalize, so it includes whatever the reporter writes at the end.
    reporter.Finalize();
    Reported rep{out.str(), reporter.BaselinesOf(subject), -1};
    // Only the first baseline is measured. With none, the -1 set above stays, which the cases read
    // as "no ratio".
    if (!rep.baselines.empty()) rep.ratio = reporter.Ratio(subject, rep.baselines.front());
    return rep;
}

struct PairingCase {
    const char* what;
    std::vector<bench::Pair> pairs;
    std::vector<Run> runs;
    std::string subject;
    std::vector<std::string> baselines;
    double ratio;  // < 0: none
};

class RatioPairing : public testing::TestWithParam<PairingCase> {};

TEST_P(RatioPairing, BaselineAndRatio) {
    const PairingCase& c = GetParam();
    SCOPED_TRACE(c.what);
    Reported rep = Report(c.pairs, c.runs, c.subject);
    EXPECT_EQ(rep.baselines, c.baselines);
    // A negative expectation checks the sign alone, so it covers both the -1 for a subject without
    // baselines and a negative answer from the reporter.
    if (c.ratio < 0)
        EXPECT_LT(rep.ratio, 0);
    else
        EXPECT_NEAR(rep.ratio, c.ratio, 1e-9);
}

// The figures are chosen so that a wrong pairing shows. BM_S/2 against BM_B/2 is 2/4 = 0.5, but
// against BM_B/1 it would be 2. Per item, (1/4000)/(1/1000) = 0.25, where per iteration would give
// 1. In the case of several baselines BM_C runs first, yet BM_B must lead the list, giving 1/2 and
// not 1/4.
INSTANTIATE_TEST_SUITE_P(
    Cases, RatioPairing,
    testing::Values(
        PairingCase{"families with the same arguments pair run by run",
                    {{"BM_S", "BM_B"}},
                    {MakeRun("BM_B/1", 1), MakeRun("BM_B/2", 4), MakeRun("BM_S/1", 3), MakeRun("BM_S/2", 2)},
                    "BM_S/2",
                    {"BM_B/2"},
                    0.5},
        PairingCase{"a baseline family of one run pairs with that run",
                    {{"BM_S", "BM_B"}},
                    {MakeRun("BM_B/iterations:5/manual_time", 2), MakeRun("BM_S/buffer:4096/manual_time", 3)},
                    "BM_S/buffer:4096/manual_time",
                    {"BM_B/iterations:5/manual_time"},
                    1.5},
        PairingCase{
            "full names within one family",
            {{"BM_P/requests:100", "BM_P/requests:0"}},
            {MakeRun("BM_P/requests:0", 2), MakeRun("BM_P/requests:1", 8), MakeRun("BM_P/requests:100", 5)},
            "BM_P/requests:100",
            {"BM_P/requests:0"},
            2.5},
        PairingCase{"a name that only starts like the subject is not in its family",
                    {{"BM_S", "BM_B"}},
                    {MakeRun("BM_B", 1), MakeRun("BM_Sx", 3)},
                    "BM_Sx",
                    {},
                    -1},
        PairingCase{"per item where both count items",
                    {{"BM_S", "BM_B"}},
                    {MakeRun("BM_B", 1, 1000), MakeRun("BM_S", 1, 4000)},
                    "BM_S",
                    {"BM_B"},
                    0.25},
        PairingCase{"per iteration where one side does not count items",
                    {{"BM_S", "BM_B"}},
                    {MakeRun("BM_B", 2), MakeRun("BM_S", 1, 4000)},
                    "BM_S",
                    {"BM_B"},
                    0.5},
        PairingCase{"several baselines in the order given",
                    {{"BM_S", "BM_B"}, {"BM_S", "BM_C"}},
                    {MakeRun("BM_C", 4), MakeRun("BM_B", 2), MakeRun("BM_S", 1)},
                    "BM_S",
                    {"BM_B", "BM_C"},
                    0.5},
        PairingCase{"a baseline that never ran gives no figure",
                    {{"BM_S", "BM_B"}},
                    {MakeRun("BM_S", 1)},
                    "BM_S",
                    {"BM_B"},
                    -1}),
    [](const testing::TestParamInfo<PairingCase>& info) { return "case" + std::to_string(info.index); });

TEST(RatioReporter, CounterWhenTheBaselineRanBeforeTableAlways) {
    Reported before = Report({{"BM_S", "BM_B"}}, {MakeRun("BM_B", 2), MakeRun("BM_S", 1)}, "BM_S");
    EXPECT_NE(before.console.find("time_ratio=0.5"), std::string::npos) << before.console;
    EXPECT_NE(before.console.find("BM_S  0.500x  the time of BM_B (per iteration)"), std::string::npos)
        << before.console;

    // The subject is reported first here, so its console line cannot carry the counter; 3/2 = 1.5
    // may appear in the table alone.
    Reported after = Report({{"BM_S", "BM_B"}}, {MakeRun("BM_S", 3), MakeRun("BM_B", 2)}, "BM_S");
    EXPECT_EQ(after.console.find("time_ratio"), std::string::npos) << after.console;
    EXPECT_NE(after.console.find("BM_S  1.500x  the time of BM_B (per iteration)"), std::string::npos)
        << after.console;

    Reported missing = Report({{"BM_S", "BM_B"}}, {MakeRun("BM_S", 3)}, "BM_S");
    EXPECT_NE(missing.console.find("BM_S  no figure  the time of BM_B (per iteration): baseline did not run"),
              std::string::npos)
        << missing.console;
}

}  // namespace

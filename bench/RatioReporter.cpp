/*
 * Collects the cost of each finished benchmark run by name and sets it against the baselines
 * paired with it. ReportRuns first stores a run's cost and then looks up its ratio, so a figure on
 * a run's own line can draw only on runs reported up to then. Finalize repeats the look-up once
 * all costs are in, which gives pairs whose baseline ran later their figure. Run puts this
 * reporter in place only for console output.
 */
#include "bench/RatioReporter.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ostream>

namespace bench {
namespace {

// Takes a copy because sorting reorders it. The input must not be empty, which Ratio checks first.
// For 3, 1, 2, 10 the sorted middle values are 2 and 3, giving 2.5.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The part of a run name after its family: "/requests:1" of "BM_Pump/requests:1"; "" for "BM_Pump".
std::string ArgsOf(const std::string& name, const std::string& family) {
    // Compares lengths only, so the caller must have established with InFamily that the name
    // belongs to the family.
    return name.size() > family.size() ? name.substr(family.size()) : std::string();
}

bool InFamily(const std::string& name, const std::string& family) {
    // The slash keeps "BM_Pump2" out of the family "BM_Pump"; the size test before it keeps the
    // index in range.
    return name == family || (name.size() > family.size() && name.compare(0, family.size(), family) == 0 &&
                              name[family.size()] == '/');
}

}  // namespace

RatioReporter::RatioReporter(std::vector<Pair> pairs, OutputOptions options)
    : ConsoleReporter(options), m_pairs(std::move(pairs)) {}

std::vector<std::string> RatioReporter::BaselinesOf(const std::string& name) const {
    std::vector<std::string> out;
    for (const Pair& p : m_pairs) {
        if (!InFamily(name, p.subject)) continue;
        std::string same = p.baseline + ArgsOf(name, p.subject);
        // Only runs reported so far are known here, so the same name can resolve differently in a
        // later call.
        if (m_costs.count(same)) {
            out.push_back(same);
            continue;
        }
        // A family named as the baseline: its first run (a family of one run has suffixes such as
        // "/iterations:5/manual_time").
        std::string first = p.baseline;
        // Searches in report order because the map sorts names as text, where "/1000" comes before
        // "/20".
        for (const std::string& run : m_order)
            if (InFamily(run, p.baseline)) {
                first = run;
                break;
            }
        // If nothing matched, the configured name is still returned, so Finalize can list the pair
        // without a figure.
        out.push_back(first);
    }
    return out;
}

double RatioReporter::Ratio(const std::string& subject, const std::string& baseline) const {
    auto s = m_costs.find(subject), b = m_costs.find(baseline);
    if (s == m_costs.end() || b == m_costs.end()) return -1;
    const Cost& sc = s->second;
    const Cost& bc = b->second;
    // Both sides must have per-item costs, otherwise the units would differ. At 2000 items/s
    // against 1000, the costs are 0.0005 s and 0.001 s, so the ratio is 0.5.
    if (!sc.perItem.empty() && !bc.perItem.empty()) return Median(sc.perItem) / Median(bc.perItem);
    if (sc.perIteration.empty() || bc.perIteration.empty()) return -1;
    return Median(sc.perIteration) / Median(bc.perIteration);
}

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
    std::vector<Run> shown = runs;
    for (Run& run : shown) {
        // Repetitions: each one, or their median where only aggregates are reported.
        const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        // Other aggregates, such as the mean or deviation, are not costs to compare, and zero
        // iterations would break the division below.
        if ((run.run_type != Run::RT_Iteration && !median) || run.error_occurred || run.iterations == 0)
            continue;
        const std::string name = run.run_name.str();
        auto [it, added] = m_costs.try_emplace(name);
        if (added) m_order.push_back(name);
        Cost& cost = it->second;
        // A reported median replaces the single repetitions gathered under the same name, so they
        // are not counted beside it.
        if (median) cost = Cost{};
        cost.perIteration.push_back(run.real_accumulated_time / static_cast<double>(run.iterations));
        for (const char* rate : {"items_per_second", "bytes_per_second"}) {
            auto c = run.counters.find(rate);
            if (c != run.counters.end() && c->second.value > 0) {
                cost.perItem.push_back(1 / c->second.value);
                break;
            }
        }
        std::vector<std::string> baselines = BaselinesOf(name);
        double ratio = baselines.empty() ? -1 : Ratio(name, baselines.front());
        if (ratio >= 0) run.counters["time_ratio"] = benchmark::Counter(ratio);
    }
    ConsoleReporter::ReportRuns(shown);
}

void RatioReporter::Finalize() {
    std::ostream& out = GetOutputStream();
    bool header = false;
    for (const std::string& name : m_order)
        for (const std::string& baseline : BaselinesOf(name)) {
            if (!header) {
                out << "\nRatios to baselines (time of the subject over the baseline's; below 1 is "
                       "faster):\n";
                header = true;
            }
            double ratio = Ratio(name, baseline);
            char figure[32];
            if (ratio >= 0)
                std::snprintf(figure, sizeof figure, "%.3fx", ratio);
            else
                std::snprintf(figure, sizeof figure, "no figure");
            // The count test comes first because operator[] would insert an empty cost for a
            // baseline that never ran.
            bool perItem = !m_costs[name].perItem.empty() && m_costs.count(baseline) &&
                           !m_costs[baseline].perItem.empty();
            out << "  " << name << "  " << figure << "  the time of " << baseline
                << (perItem ? " (per item)" : " (per iteration)")
                << (ratio < 0 ? ": baseline did not run" : "") << "\n";
        }
    ConsoleReporter::Finalize();
}

int Run(int argc, char** argv, std::vector<Pair> pairs) {
    // Another format asked for: the library's own reporter for it, without ratios.
    bool console = true;
    // Must happen before Initialize, which removes the flags it recognises from argv. 19 is the
    // length of the prefix.
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--benchmark_format=", 19) == 0 &&
            std::strcmp(argv[i] + 19, "console") != 0)
            console = false;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (console) {
        RatioReporter reporter(std::move(pairs), ::isatty(STDOUT_FILENO)
                                                     ? benchmark::ConsoleReporter::OO_Color
                                                     : benchmark::ConsoleReporter::OO_None);
        benchmark::RunSpecifiedBenchmarks(&reporter);
    } else {
        benchmark::RunSpecifiedBenchmarks();
    }
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench

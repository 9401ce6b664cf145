/*
 * Collects benchmark times and counters while the console output runs, then prints them as a
 * closing table and a table of ratios. ReportRuns files results in two maps, medians and single
 * measurements, under the same kind of key; printSummary chooses one map and hands it to both
 * printers. It has to be called after the benchmarks have run, and prints nothing if no result was
 * collected.
 */
#include "summary_reporter.h"

#include <cstdio>
#include <cstdlib>
#include <set>

namespace {

constexpr char kScalePrefix[] = "Scale/";
// The counters worth a column in the summary.
constexpr const char* kSummaryCounters[] = {"allocs_per_frame", "ns_per_particle", "ns_per_link"};

// The library gives the time per iteration in the run's own unit, and its multipliers are units
// per second: 2.5 us becomes 2.5 * 1e9 / 1e6 = 2500 ns.
double nanoseconds(const benchmark::BenchmarkReporter::Run& run) {
    return run.GetAdjustedRealTime() * benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond) /
           benchmark::GetTimeUnitMultiplier(run.time_unit);
}

}  // namespace

void SummaryReporter::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& run : runs) {
        // A failed run is only counted here; the console still gets it through the call at the
        // end.
        if (run.error_occurred) {
            ++failedRuns_;
            continue;
        }
        Result result;
        result.name = run.run_name.function_name;
        if (!run.run_name.args.empty()) {
            result.name += "/" + run.run_name.args;
        }
        result.nanoseconds = nanoseconds(run);
        for (const char* counter : kSummaryCounters) {
            const auto it = run.counters.find(counter);
            if (it != run.counters.end()) {
                result.counters[counter] = it->second.value;
            }
        }
        // Repetitions and aggregates of one benchmark share this key, so the singles map keeps the
        // last repetition; aggregates other than the median are dropped.
        const Key key{run.family_index, run.per_family_instance_index};
        if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
            medians_[key] = result;
        } else if (run.run_type == Run::RT_Iteration) {
            singles_[key] = result;
        }
    }
    ConsoleReporter::ReportRuns(runs);
}

void SummaryReporter::printSummary() const {
    // One median is enough to select the medians; a benchmark with only a single measurement is
    // then left out.
    const auto& results = medians_.empty() ? singles_ : medians_;
    if (results.empty()) {
        return;
    }
    printMedians(results);
    printRatios(results);
    std::fflush(stdout);
}

void SummaryReporter::printMedians(const std::map<Key, Result>& results) const {
    std::printf("\nSummary (%s, real time per iteration):\n",
                medians_.empty() ? "single measurements" : "medians");
    std::printf("%-44s %14s", "benchmark", "ns");
    for (const char* counter : kSummaryCounters) {
        std::printf(" %17s", counter);
    }
    std::printf("\n");
    for (const auto& [key, result] : results) {
        std::printf("%-44s %14.0f", result.name.c_str(), result.nanoseconds);
        for (const char* counter : kSummaryCounters) {
            const auto it = result.counters.find(counter);
            if (it == result.counters.end()) {
                std::printf(" %17s", "");
            } else {
                std::printf(" %17.2f", it->second);
            }
        }
        std::printf("\n");
    }
}

void SummaryReporter::printRatios(const std::map<Key, Result>& results) const {
    // (variant, N) -> nanoseconds per step
    std::map<std::pair<std::string, long>, double> scale;
    std::set<long> sizes;
    for (const auto& [key, result] : results) {
        if (result.name.rfind(kScalePrefix, 0) != 0) {
            continue;
        }
        // sizeof counts the closing null, hence the - 1. Scale/flat/1000 leaves flat/1000, the
        // slash is at 4, and the time is stored under (flat, 1000).
        const std::string rest = result.name.substr(sizeof kScalePrefix - 1);
        const auto slash = rest.find('/');
        const long n = std::atol(rest.c_str() + slash + 1);
        scale[{rest.substr(0, slash), n}] = result.nanoseconds;
        sizes.insert(n);
    }
    if (sizes.empty()) {
        return;
    }
    // A variant not measured at this N gives -1; if that is the baseline, the flat > 0 tests below
    // print a ratio of 0.00. With flat at 200 ns and a layout at 500 ns the ratio is 2.50.
    const auto find = [&](const char* variant, long n) {
        const auto it = scale.find({variant, n});
        return it == scale.end() ? -1.0 : it->second;
    };
    std::printf("\nEngine against the flat baseline (time per step):\n");
    std::printf("%8s %14s %20s %8s %20s %8s\n", "N", "flat ns", "engine per link ns", "ratio",
                "engine one force ns", "ratio");
    for (long n : sizes) {
        const double flat = find("flat", n);
        const double perLink = find("engine_per_link", n);
        const double oneForce = find("engine_one_force", n);
        std::printf("%8ld %14.0f %20.0f %8.2f %20.0f %8.2f\n", n, flat, perLink,
                    flat > 0 ? perLink / flat : 0.0, oneForce, flat > 0 ? oneForce / flat : 0.0);
    }
}

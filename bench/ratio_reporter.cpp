/*
 * Collects the step times of the scale benchmarks as the library reports them, while passing each
 * report on to the console. The table can only be printed once the runs are over, from what was
 * collected until then.
 */
#include "ratio_reporter.h"

#include <cstdio>
#include <cstdlib>
#include <set>

namespace {

constexpr char kScalePrefix[] = "Scale/";

double nanoseconds(const benchmark::BenchmarkReporter::Run& run) {
    // The multiplier is units per second, so 2.5 microseconds become 2.5 * 1e9 / 1e6 = 2500.
    return run.GetAdjustedRealTime() * benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond) /
           benchmark::GetTimeUnitMultiplier(run.time_unit);
}

}  // namespace

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& run : runs) {
        const std::string& name = run.run_name.function_name;
        if (run.error_occurred || name.rfind(kScalePrefix, 0) != 0) {
            continue;
        }
        // sizeof counts the terminating null, hence the - 1. "Scale/flat" with argument 1000
        // becomes {"flat", 1000}.
        const auto key = std::make_pair(name.substr(sizeof kScalePrefix - 1),
                                        std::atol(run.run_name.args.c_str()));
        if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
            medians_[key] = nanoseconds(run);
        } else if (run.run_type == Run::RT_Iteration) {
            singles_[key] = nanoseconds(run);
        }
    }
    ConsoleReporter::ReportRuns(runs);
}

void RatioReporter::printRatios() const {
    // One median is enough to switch the whole table to medians; single times are never mixed in.
    const auto& times = medians_.empty() ? singles_ : medians_;
    std::set<long> sizes;
    for (const auto& [key, ns] : times) {
        sizes.insert(key.second);
    }
    if (sizes.empty()) {
        return;
    }
    // Gives -1 for a variant that was not run, for example because of a filter; without a flat
    // time the ratios print as 0.
    const auto find = [&](const char* variant, long n) {
        const auto it = times.find({variant, n});
        return it == times.end() ? -1.0 : it->second;
    };
    std::printf("\nEngine against the flat baseline (%s time per step):\n",
                medians_.empty() ? "measured" : "median");
    std::printf("%8s %14s %20s %8s %20s %8s\n", "N", "flat ns", "engine per link ns", "ratio",
                "engine one force ns", "ratio");
    for (long n : sizes) {
        const double flat = find("flat", n);
        const double perLink = find("engine_per_link", n);
        const double oneForce = find("engine_one_force", n);
        std::printf("%8ld %14.0f %20.0f %8.2f %20.0f %8.2f\n", n, flat, perLink,
                    flat > 0 ? perLink / flat : 0.0, oneForce, flat > 0 ? oneForce / flat : 0.0);
    }
    std::fflush(stdout);
}

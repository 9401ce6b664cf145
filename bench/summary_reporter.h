#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

// The console output, then a closing summary in the order the benchmarks
// were registered (the run may shuffle them): every benchmark's median, and
// for the scale benchmarks the flat baseline's time per step and each engine
// layout's time as a ratio to it. Without repetitions it uses the single
// measurements instead of medians.
class SummaryReporter : public benchmark::ConsoleReporter {
  public:
    // Plain text: the output is meant to be kept in files.
    SummaryReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override;
    void printSummary() const;
    // Runs that ended in an error (a failed check inside a benchmark).
    int failedRuns() const { return failedRuns_; }

  private:
    struct Result {
        std::string name;
        double nanoseconds = 0.0;
        std::map<std::string, double> counters;
    };
    using Key = std::pair<std::int64_t, std::int64_t>;  // family, instance

    void printMedians(const std::map<Key, Result>& results) const;
    void printRatios(const std::map<Key, Result>& results) const;

    std::map<Key, Result> medians_;
    std::map<Key, Result> singles_;
    int failedRuns_ = 0;
};

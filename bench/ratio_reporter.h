#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <utility>

// The console output, plus a closing table of the scale benchmarks: for every
// N the flat baseline's time per step and each engine layout's time as a
// ratio to it. It uses the medians when the run has repetitions, otherwise the
// single measurements.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override;
    void printRatios() const;

  private:
    // (variant, N) -> nanoseconds per step
    std::map<std::pair<std::string, long>, double> medians_;
    std::map<std::pair<std::string, long>, double> singles_;
};

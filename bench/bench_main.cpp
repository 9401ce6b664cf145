// The benchmark binary: checks first (the flat baseline reproduces the engine,
// the story's frames allocate nothing), then the benchmarks. Exits non-zero
// when a check fails, before or inside a benchmark (a benchmarked frame that
// allocated, or one not in the phase it is named after).

#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench_suites.h"
#include "frame_allocations.h"
#include "summary_reporter.h"

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 2;
    }
    // The story check needs the plug-in as init leaves it: it runs first.
    if (!checkStoryAllocations()) {
        return 1;
    }
    if (!checkFlatBaselineMatchesEngine()) {
        return 1;
    }

    registerFrameBenchmarks();
    registerScaleBenchmarks();
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printSummary();
    benchmark::Shutdown();

    if (allocationFailures() != 0 || reporter.failedRuns() != 0) {
        std::fprintf(stderr,
                     "\n*** %d benchmark run(s) failed a check (%d saw a frame or step allocate) "
                     "***\n",
                     reporter.failedRuns(), allocationFailures());
        return 1;
    }
    return 0;
}

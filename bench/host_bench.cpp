// What plugin-host's pictures cost: whole runs of a plugin-host as a user runs
// it, timed from outside, each iteration one run: the default story at the
// default size (the GIF and the contact sheet), the stylised story, with
// every frame as a PNG, and at 1280x960. Frames per second is a counter.
//
//   build-release/zorbel_host_bench [--host=PLUGIN_HOST] [--plugin=PLUGIN.so]
//                                   [Google Benchmark flags]
//
// With --host, another build's plugin-host (and --plugin its plug-in):
// scripts/bench --against REV times both revisions' this way, in turn.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host_process.h"

namespace {

std::string host = PLUGIN_HOST_PATH;
std::string plugin = ZORBEL_MODULE_PATH;
std::string scratch;  // a folder of this process's own

constexpr int kStoryFrames = 130;

void pictures(benchmark::State& state, std::vector<std::string> options) {
    std::vector<std::string> argv = {host, "--out", scratch + "/out"};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(plugin);
    for (auto _ : state) {
        if (runQuietly(argv) != 0) {
            state.SkipWithError("plugin-host failed");
            return;
        }
    }
    state.counters["frames_per_s"] =
        benchmark::Counter(kStoryFrames, benchmark::Counter::kIsIterationInvariantRate);
}

// Takes --host= and --plugin= out of the arguments.
void takeOptions(int& argc, char** argv) {
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--host=", 7) == 0) {
            host = argv[i] + 7;
        } else if (std::strncmp(argv[i], "--plugin=", 9) == 0) {
            plugin = argv[i] + 9;
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
}

}  // namespace

int main(int argc, char** argv) {
    takeOptions(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 2;
    }
    const ScratchFolder folder("zorbel-host-bench");
    if (folder.path().empty()) {
        return 1;
    }
    scratch = folder.path();
    const struct {
        const char* name;
        std::vector<std::string> options;
    } runs[] = {
        {"Pictures/default_640x480", {}},
        {"Pictures/stylised_640x480", {"--set", "zorbel=1"}},
        {"Pictures/png_frames_640x480", {"--png-frames"}},
        {"Pictures/default_1280x960", {"--size", "1280x960"}},
    };
    for (const auto& run : runs) {
        benchmark::RegisterBenchmark(run.name, pictures, run.options)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(3);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The glTF bake's cost: the built plugin-host playing the default story as
// a user runs it, with and without --gltf, rendering (640x480, the default)
// and without OpenGL (a replay of the story's own trace), so that the bake's
// share stands beside the rest of a run. Each iteration is one whole run of
// the program, timed from outside; the file's size is a counter.
//
//   build-release/zorbel_bake_bench [Google Benchmark flags]

#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "host_process.h"

namespace {

std::string scratch;  // a folder of this process's own

// Runs plugin-host with the arguments, its output discarded; its exit code.
int runHost(const std::vector<std::string>& arguments) {
    std::vector<std::string> all = {PLUGIN_HOST_PATH, ZORBEL_MODULE_PATH};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return runQuietly(all);
}

void story(benchmark::State& state, bool rendering, bool baking) {
    std::vector<std::string> arguments = {"--out", scratch + "/out"};
    if (!rendering) {
        arguments.insert(arguments.end(), {"--trace", scratch + "/replayed.trace", "--replay",
                                           scratch + "/story.trace", "--no-render"});
    }
    const std::string glb = scratch + "/story.glb";
    if (baking) {
        arguments.insert(arguments.end(), {"--gltf", glb});
    }
    for (auto _ : state) {
        if (runHost(arguments) != 0) {
            state.SkipWithError("plugin-host failed");
            return;
        }
    }
    if (baking) {
        struct stat file {};
        stat(glb.c_str(), &file);
        state.counters["glb_bytes"] = static_cast<double>(file.st_size);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 2;
    }
    char folder[] = "/tmp/zorbel-bake-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    scratch = folder;
    // The story's trace, for the replays.
    if (runHost({"--out", scratch + "/out", "--trace", scratch + "/story.trace"}) != 0) {
        std::fprintf(stderr, "plugin-host could not play the story\n");
        return 1;
    }
    benchmark::RegisterBenchmark("Story/rendered", story, true, false)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("Story/rendered_gltf", story, true, true)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("Story/replayed_without_opengl", story, false, false)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("Story/replayed_without_opengl_gltf", story, false, true)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
    return 0;
}

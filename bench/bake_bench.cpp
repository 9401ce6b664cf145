// The glTF bake's cost: the built plugin-host playing the default story as
// a user runs it, without the bake, with --gltf and with --html, rendering
// (640x480, the default) and without OpenGL (a replay of the story's own
// trace), so that the bake's share stands beside the rest of a run. Each
// iteration is one whole run of the program, timed from outside; the files'
// sizes are counters. Page/write times the page writer alone, in this
// process, on the story's own file: what --html adds to --gltf.
//
//   build-release/zorbel_bake_bench [Google Benchmark flags]

#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bake/glb.h"
#include "bake/html_page.h"
#include "host_process.h"

namespace {

std::string scratch;  // a folder of this process's own

// Runs plugin-host with the arguments, its output discarded; its exit code.
int runHost(const std::vector<std::string>& arguments) {
    std::vector<std::string> all = {PLUGIN_HOST_PATH, ZORBEL_MODULE_PATH};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return runQuietly(all);
}

enum class Bake { none, gltf, html };

long fileSize(const std::string& path) {
    struct stat file {};
    return stat(path.c_str(), &file) == 0 ? static_cast<long>(file.st_size) : -1;
}

void story(benchmark::State& state, bool rendering, Bake bake) {
    std::vector<std::string> arguments = {"--out", scratch + "/out"};
    if (!rendering) {
        arguments.insert(arguments.end(), {"--trace", scratch + "/replayed.trace", "--replay",
                                           scratch + "/story.trace", "--no-render"});
    }
    const std::string glb = scratch + "/story.glb", page = scratch + "/story.html";
    if (bake == Bake::gltf) {
        arguments.insert(arguments.end(), {"--gltf", glb});
    } else if (bake == Bake::html) {
        arguments.insert(arguments.end(), {"--html", page});
    }
    for (auto _ : state) {
        if (runHost(arguments) != 0) {
            state.SkipWithError("plugin-host failed");
            return;
        }
    }
    if (bake == Bake::gltf) {
        state.counters["glb_bytes"] = static_cast<double>(fileSize(glb));
    } else if (bake == Bake::html) {
        state.counters["html_bytes"] = static_cast<double>(fileSize(page));
    }
}

// The page of the story's file: the recording's frame times and the .glb
// plugin-host wrote, as the page writer takes them.
void writePage(benchmark::State& state) {
    std::ifstream in(scratch + "/story.glb", std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    Glb glb;
    glb.bytes = bytes.str();
    DrawRecording recording;
    recording.modelName = "ploven";
    recording.camera.width = 640;
    recording.camera.height = 480;
    for (int f = 0; f < 130; ++f) {
        recording.frames.emplace_back().time = f / 32.0;
        glb.frameTimes.push_back(static_cast<float>(f / 32.0));
    }
    if (glb.bytes.empty()) {
        state.SkipWithError("no story.glb");
        return;
    }
    std::size_t size = 0;
    for (auto _ : state) {
        const std::string page = htmlPage(recording, glb);
        size = page.size();
        benchmark::DoNotOptimize(page.data());
    }
    state.counters["html_bytes"] = static_cast<double>(size);
    state.counters["glb_bytes"] = static_cast<double>(glb.bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 2;
    }
    const ScratchFolder folder("zorbel-bake-bench");
    if (folder.path().empty()) {
        return 1;
    }
    scratch = folder.path();
    // The story's trace, for the replays, and its file, for the page writer.
    if (runHost({"--out", scratch + "/out", "--trace", scratch + "/story.trace", "--gltf",
                 scratch + "/story.glb"}) != 0) {
        std::fprintf(stderr, "plugin-host could not play the story\n");
        return 1;
    }
    const struct {
        const char* name;
        bool rendering;
        Bake bake;
    } runs[] = {
        {"Story/rendered", true, Bake::none},
        {"Story/rendered_gltf", true, Bake::gltf},
        {"Story/rendered_html", true, Bake::html},
        {"Story/replayed_without_opengl", false, Bake::none},
        {"Story/replayed_without_opengl_gltf", false, Bake::gltf},
        {"Story/replayed_without_opengl_html", false, Bake::html},
    };
    for (const auto& run : runs) {
        benchmark::RegisterBenchmark(run.name, story, run.rendering, run.bake)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    // After the runs that write story.glb.
    benchmark::RegisterBenchmark("Page/write", writePage)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The plug-in through its five exports, as a host drives it: the built module
// loaded with dlopen and OpenGL answered by the preloaded stand-in stub_gl.so,
// so that what is timed is the plug-in's own work and OpenGL costs as little
// as a call can. Every iteration starts from a fresh load of the library
// (untimed), so each plays the default story from its start, rigidity on:
//
//   Exports/story_frames_0_to_130  the frames at times 0, 1/32, ... 130/32:
//                                  first step, contact, press, anticipation
//   Exports/after_story            the 131 frames after those, the story over
//
//   LD_PRELOAD=build-release/stub_gl.so build-release/zorbel_export_bench
//       [--plugin=PATH (zorbel.so beside this binary)] [Google Benchmark flags]
//   LD_PRELOAD=build-release/stub_gl_record.so build-release/zorbel_export_bench --digest
//       prints the digest of every OpenGL call's arguments over both stretches
//
// Before timing it plays one load counting allocations, and fails (non-zero
// status) if a frame after the first step allocates.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "counting_allocator.h"
#include "export_host.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kFrameStep = 1.0 / 32.0;
constexpr int kStoryFrames = 131;  // frames 0 to 130
constexpr int kAfterFrames = 131;  // frames 131 to 261

int failures = 0;

// Plays frames first .. first + count - 1; returns the seconds they took.
double playFrames(ExportHost& host, int first, int count) {
    const Clock::time_point start = Clock::now();
    for (int f = first; f < first + count; ++f) {
        host.redrawAt(f * kFrameStep);
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void requireNoAllocations(benchmark::State& state, std::uint64_t allocations, const char* what) {
    if (allocations != 0) {
        ++failures;
        std::fprintf(stderr, "\n*** ALLOCATION CHECK FAILED: %s: %llu allocation(s) ***\n\n", what,
                     static_cast<unsigned long long>(allocations));
        state.SkipWithError("a frame after the first step allocated");
    }
}

void setCounters(benchmark::State& state, double seconds, int frames) {
    const auto total = static_cast<double>(state.iterations()) * frames;
    state.counters["ns_per_frame"] = seconds * 1e9 / total;
}

void storyFrames(benchmark::State& state, ExportHost* host) {
    double total = 0.0;
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        host->load();
        const Clock::time_point start = Clock::now();
        host->redrawAt(0.0);
        host->redrawAt(kFrameStep);  // the first step: builds the rigidity set
        const std::uint64_t allocationsBefore = allocationCount();
        for (int f = 2; f < kStoryFrames; ++f) {
            host->redrawAt(f * kFrameStep);
        }
        const Clock::time_point end = Clock::now();
        allocations += allocationCount() - allocationsBefore;
        const double seconds = std::chrono::duration<double>(end - start).count();
        total += seconds;
        state.SetIterationTime(seconds);
        host->unload();
    }
    setCounters(state, total, kStoryFrames);
    requireNoAllocations(state, allocations, "frames 2 to 130");
}

void afterStory(benchmark::State& state, ExportHost* host) {
    double total = 0.0;
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        host->load();
        playFrames(*host, 0, kStoryFrames);
        const std::uint64_t allocationsBefore = allocationCount();
        const double seconds = playFrames(*host, kStoryFrames, kAfterFrames);
        allocations += allocationCount() - allocationsBefore;
        total += seconds;
        state.SetIterationTime(seconds);
        host->unload();
    }
    setCounters(state, total, kAfterFrames);
    requireNoAllocations(state, allocations, "frames after the story");
}

// One load played through, counting allocations per stretch.
bool checkAllocations(ExportHost& host) {
    host.load();
    std::uint64_t counts[3];
    std::uint64_t before = allocationCount();
    host.redrawAt(0.0);
    host.redrawAt(kFrameStep);
    counts[0] = allocationCount() - before;
    before = allocationCount();
    playFrames(host, 2, kStoryFrames - 2);
    counts[1] = allocationCount() - before;
    before = allocationCount();
    playFrames(host, kStoryFrames, kAfterFrames);
    counts[2] = allocationCount() - before;
    host.unload();
    std::printf(
        "allocations through the exports, fresh load: frames 0 and 1 (first step) %llu, frames 2 "
        "to %d %llu, frames %d to %d %llu\n\n",
        static_cast<unsigned long long>(counts[0]), kStoryFrames - 1,
        static_cast<unsigned long long>(counts[1]), kStoryFrames, kStoryFrames + kAfterFrames - 1,
        static_cast<unsigned long long>(counts[2]));
    if (counts[0] == 0) {
        std::fprintf(stderr,
                     "*** the first step allocated nothing: are allocations counted? ***\n");
        return false;
    }
    if (counts[1] != 0 || counts[2] != 0) {
        std::fprintf(stderr,
                     "\n*** ALLOCATION CHECK FAILED: a frame after the first step "
                     "allocated ***\n\n");
        return false;
    }
    return true;
}

int printDigest(ExportHost& host) {
    if (stubGlCalls() < 0) {
        std::fprintf(stderr, "export bench: --digest needs stub_gl_record.so preloaded\n");
        return 2;
    }
    host.load();
    const unsigned long long start = stubGlDigest();
    playFrames(host, 0, kStoryFrames + kAfterFrames);
    std::printf(
        "opengl calls, frames 0 to %d: %lld, digest of their arguments %016llx (from "
        "%016llx)\n",
        kStoryFrames + kAfterFrames - 1, stubGlCalls(), stubGlDigest(), start);
    host.unload();
    return 0;
}

std::string besideThisBinary(const char* argv0, const char* file) {
    const std::string self(argv0);
    const auto slash = self.rfind('/');
    return (slash == std::string::npos ? std::string(".") : self.substr(0, slash)) + "/" + file;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::string plugin = besideThisBinary(argv[0], "zorbel.so");
    bool digest = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--plugin=", 9) == 0) {
            plugin = argv[i] + 9;
        } else if (std::strcmp(argv[i], "--digest") == 0) {
            digest = true;
        } else {
            std::fprintf(stderr, "export bench: unknown argument %s\n", argv[i]);
            return 2;
        }
    }
    if (!stubGlLoaded()) {
        std::fprintf(stderr,
                     "export bench: preload the OpenGL stand-in, for example "
                     "LD_PRELOAD=%s\n",
                     besideThisBinary(argv[0], "stub_gl.so").c_str());
        return 2;
    }
    ExportHost host(plugin);
    std::printf("plug-in: %s\n", plugin.c_str());
    if (digest) {
        return printDigest(host);
    }
    if (!checkAllocations(host)) {
        return 1;
    }
    benchmark::RegisterBenchmark("Exports/story_frames_0_to_130", storyFrames, &host)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Exports/after_story", afterStory, &host)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (failures != 0) {
        std::fprintf(stderr, "\n*** %d benchmark(s) failed a check ***\n", failures);
        return 1;
    }
    return 0;
}

// The plug-in's frame timed by a plain loop, for the WebAssembly build, which
// has no Google Benchmark: the export benchmark's two stretches of the
// default story (frames 0 to 130, and 131 to 261), each round from a fresh
// load, with OpenGL answered by the stand-in linked into the same module.
// Prints the median and range of the rounds' nanoseconds per frame.
//
//   node build-wasm/zorbel_frame_timing.js [ROUNDS (15)]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench_host.h"
#include "story.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kStoryFrames = 131;  // frames 0 to 130
constexpr int kAfterFrames = 131;  // frames 131 to 261

double playFrames(int first, int count) {
    const Clock::time_point start = Clock::now();
    for (int f = first; f < first + count; ++f) {
        redrawAt(frameTime(f));
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return seconds * 1e9 / count;
}

void report(const char* name, std::vector<double> nsPerFrame) {
    std::sort(nsPerFrame.begin(), nsPerFrame.end());
    const std::size_t n = nsPerFrame.size();
    const double median =
        n % 2 ? nsPerFrame[n / 2] : (nsPerFrame[n / 2 - 1] + nsPerFrame[n / 2]) / 2;
    std::printf("timing loop: %-24s %8.0f ns/frame, median of %zu [%.0f, %.0f]\n", name, median, n,
                nsPerFrame.front(), nsPerFrame.back());
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 15;
    if (rounds < 1) {
        std::fprintf(stderr, "frame timing: the number of rounds must be positive\n");
        return 2;
    }
    glContext().makeCurrent();
    std::vector<double> story;
    std::vector<double> after;
    for (int r = 0; r < rounds; ++r) {
        reloadPlugin();
        story.push_back(playFrames(0, kStoryFrames));
        after.push_back(playFrames(kStoryFrames, kAfterFrames));
    }
    report("story_frames_0_to_130", story);
    report("after_story", after);
    return 0;
}

// What the divergence watch adds to a frame: a stand-in plug-in draws the
// default ball's 60 vertices per frame through the OpenGL hooks, which
// forward to nothing, so that all that is timed is the hooks themselves.
//   watched:   through the traced entry point, as plugin-host plays it: each
//              vertex is checked, and the frame's end is told to the watch
//   unwatched: the same hooks outside an entry point, where they only forward
//   bare:      the calls straight to OpenGL's stand-in, no hook at all
// Compare the difference with zorbel_bench's redraw_driver frame.

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>

#include "trace/boundary_trace.h"
#include "trace/traced_calls.h"

namespace {

constexpr int kVertices = 60;  // the default ball's triangles, as the trace shows them

std::array<std::array<double, 3>, kVertices> ballVertices() {
    std::array<std::array<double, 3>, kVertices> vertices{};
    for (int i = 0; i < kVertices; ++i) {
        const double a = 0.7 * i, b = 0.3 * i;
        vertices[i] = {std::cos(a) * std::sin(b), std::cos(b), std::sin(a) * std::sin(b)};
    }
    return vertices;
}

const auto kBall = ballVertices();
bool bare = false;

void drawBall(int, int) {
    for (const auto& v : kBall) {
        if (bare) {
            realCalls.glVertex3d(v[0], v[1], v[2]);
        } else {
            traced::glVertex3d(v[0], v[1], v[2]);
        }
    }
}

void nothing(char*) {}

void frames(benchmark::State& state, bool watched, bool withoutHooks) {
    PluginEntryPoints plugin;
    plugin.getExportModelName = nothing;
    plugin.redraw_driver = drawBall;
    BoundaryTrace trace("watch-bench");
    const PluginEntryPoints entry = watched ? trace.wrap(plugin) : plugin;
    bare = withoutHooks;
    int frame = 0;
    for (auto _ : state) {
        entry.redraw_driver(1, frame++);
    }
    state.counters["vertices"] = kVertices;
}

}  // namespace

int main(int argc, char** argv) {
    callNothing();
    benchmark::RegisterBenchmark("frame of 60 vertices/watched", frames, true, false);
    benchmark::RegisterBenchmark("frame of 60 vertices/unwatched", frames, false, false);
    benchmark::RegisterBenchmark("frame of 60 vertices/bare", frames, false, true);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 2;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

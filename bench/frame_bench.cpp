// The plug-in's own frame: its simulation by phase and rigidity mode, a whole
// redraw_driver call in the real context, and the wall test on its own.

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <string>

#include "bench_host.h"
#include "bench_suites.h"
#include "counting_allocator.h"
#include "frame_allocations.h"
#include "math/arc_cosine.h"
#include "math/mat4.h"
#include "plugin/plugin_state.h"
#include "scene/build_scene.h"
#include "scene/scene_renderer.h"
#include "scene/wall_contact.h"
#include "split_mix.h"
#include "story.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point start, Clock::time_point end) {
    return std::chrono::duration<double>(end - start).count();
}

// The benchmarked frame must lie in the phase it is named after, before and
// after it runs; otherwise the story has changed and the figures mean nothing.
bool framePhaseHolds(benchmark::State& state, const PluginSnapshot& before, Phase phase, double t) {
    restoreSnapshot(before);
    if (!inPhase(phase, plugin.scene.ballController)) {
        state.SkipWithError("the story is not in this phase before the frame");
        return false;
    }
    simulateFrame(t);
    if (!inPhase(phase, plugin.scene.ballController)) {
        state.SkipWithError("the story is not in this phase after the frame");
        return false;
    }
    return true;
}

// Each iteration puts the plug-in back just before the frame (untimed) and
// times that one frame's simulation: updateBall and eulerStep.
void frameSimulation(benchmark::State& state, Rigidity rigidity, Phase phase) {
    const int frame = benchmarkFrame(phase);
    const double t = frameTime(frame);
    const PluginSnapshot& before = storyBefore(rigidity, frame);
    setRigidity(rigidity);
    if (!framePhaseHolds(state, before, phase, t)) {
        return;
    }
    const auto forces = static_cast<double>(plugin.scene.sceneSystem->forces.size());

    std::uint64_t allocations = 0;
    for (auto _ : state) {
        restoreSnapshot(before);
        const std::uint64_t allocationsBefore = allocationCount();
        const Clock::time_point start = Clock::now();
        simulateFrame(t);
        const Clock::time_point end = Clock::now();
        allocations += allocationCount() - allocationsBefore;
        state.SetIterationTime(seconds(start, end));
    }
    state.counters["forces"] = forces;
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    const std::string what = std::string("frame simulation, rigidity ") +
                             (rigidity == Rigidity::On ? "on, " : "off, ") + phaseName(phase);
    requireNoAllocations(state, allocations, what.c_str());
}

// A whole redraw_driver call: the simulation when the clock has moved on, then
// light and drawing. The previous frame's drawing is finished untimed first,
// as a host's buffer swap would, so each call starts with an idle renderer.
void redrawDriver(benchmark::State& state, Phase phase, bool advancing) {
    const int frame = benchmarkFrame(phase);
    const PluginSnapshot& before = storyBefore(Rigidity::On, frame);
    setRigidity(Rigidity::On);
    // A frame at the time of the last one does not advance.
    const double t = advancing ? frameTime(frame) : before.systemTime;
    glContext().makeCurrent();

    std::uint64_t allocations = 0;
    for (auto _ : state) {
        restoreSnapshot(before);
        glFinish();
        const std::uint64_t allocationsBefore = allocationCount();
        const Clock::time_point start = Clock::now();
        redrawAt(t);
        const Clock::time_point end = Clock::now();
        allocations += allocationCount() - allocationsBefore;
        state.SetIterationTime(seconds(start, end));
    }
    glFinish();
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    const std::string what = std::string("redraw_driver, ") + phaseName(phase) +
                             (advancing ? ", advancing" : ", not advancing");
    requireNoAllocations(state, allocations, what.c_str());
}

// A world point well inside the default wall box: all six bounds are tested,
// so all three extents are read from the host.
void wallTest(benchmark::State& state) {
    restoreSnapshot(storyBefore(Rigidity::On, benchmarkFrame(Phase::Contact)));
    SceneState& scene = plugin.scene;
    const float(&wallMatrix)[16] = scene.lastDrawn.wallMatrix;
    const Vec3 world = transformPoint(Vec3(10.0, 20.0, 25.0), wallMatrix);
    if (!insideWallBox(plugin.host, wallMatrix, scene.keptWallInverse, world)) {
        state.SkipWithError("the point is not inside the wall box");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            insideWallBox(plugin.host, wallMatrix, scene.keptWallInverse, world));
    }
}

// The matrix that the wall test inverts: the captured wall matrix read row by
// row, that is, its transpose.
void wallMatrixInverse(benchmark::State& state) {
    restoreSnapshot(storyBefore(Rigidity::On, benchmarkFrame(Phase::Contact)));
    const float(&wallMatrix)[16] = plugin.scene.lastDrawn.wallMatrix;
    Mat4 m;
    for (int i = 0; i < 4; ++i) {
        m.row[i] = Vec4(wallMatrix[4 * i], wallMatrix[4 * i + 1], wallMatrix[4 * i + 2],
                        wallMatrix[4 * i + 3]);
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(m);
        Mat4 inverse = m.inverse();
        benchmark::DoNotOptimize(inverse);
    }
}

// One arc cosine of a corner cosine as the ball's triangles have them, ours
// against the C library's, which the corner angles used before.
template <double (*ArcCosine)(double)>
void arcCosineOfCornerCosine(benchmark::State& state) {
    double cosine = 0.4472135954999579;  // the centre triangles' wide corner
    for (auto _ : state) {
        benchmark::DoNotOptimize(cosine);
        double angle = ArcCosine(cosine);
        benchmark::DoNotOptimize(angle);
    }
}

double libraryArcCosine(double x) {
    return std::acos(x);
}

// As many arc cosines as a rigidity-on frame takes at most, of cosines spread
// as a frame's are: corner and rest angles between 0.5 and 2.6 radians, or,
// to reach the square-root path and its branches too, uniform over [-1, 1].
// The calls are independent, so they may overlap as they do in a frame.
constexpr int kFrameArcCosines = 150;

enum class Spread { Corners, Uniform };

std::array<double, kFrameArcCosines> spreadCosines(Spread spread) {
    SplitMix random{spread == Spread::Corners ? 0x5eedULL : 0xfeedULL};
    std::array<double, kFrameArcCosines> cosines{};
    for (double& c : cosines) {
        c = spread == Spread::Corners ? std::cos(0.5 + 2.1 * random.unit())
                                      : 2.0 * random.unit() - 1.0;
    }
    return cosines;
}

template <double (*ArcCosine)(double)>
void arcCosineThroughput(benchmark::State& state, Spread spread) {
    const std::array<double, kFrameArcCosines> cosines = spreadCosines(spread);
    std::array<double, kFrameArcCosines> angles{};
    for (auto _ : state) {
        benchmark::DoNotOptimize(cosines.data());
        for (int i = 0; i < kFrameArcCosines; ++i) {
            angles[i] = ArcCosine(cosines[i]);
        }
        benchmark::DoNotOptimize(angles.data());
        benchmark::ClobberMemory();
    }
    state.counters["per_call"] =
        benchmark::Counter(kFrameArcCosines, benchmark::Counter::kIsIterationInvariantRate |
                                                 benchmark::Counter::kInvert);
}

}  // namespace

void registerFrameBenchmarks() {
    for (Rigidity rigidity : {Rigidity::On, Rigidity::Off}) {
        for (Phase phase : {Phase::Contact, Phase::Press, Phase::Anticipation, Phase::Done}) {
            const std::string name = std::string("FrameSimulation/rigidity_") +
                                     (rigidity == Rigidity::On ? "on/" : "off/") + phaseName(phase);
            benchmark::RegisterBenchmark(name.c_str(), frameSimulation, rigidity, phase)
                ->UseManualTime();
        }
    }
    for (Phase phase : {Phase::Press, Phase::Done}) {
        for (bool advancing : {true, false}) {
            const std::string name = std::string("RedrawDriver/") + phaseName(phase) +
                                     (advancing ? "/advancing" : "/not_advancing");
            benchmark::RegisterBenchmark(name.c_str(), redrawDriver, phase, advancing)
                ->UseManualTime();
        }
    }
    benchmark::RegisterBenchmark("InsideWallBox", wallTest);
    benchmark::RegisterBenchmark("Mat4Inverse/wall_matrix", wallMatrixInverse);
    benchmark::RegisterBenchmark("ArcCosine/arcCosine", arcCosineOfCornerCosine<arcCosine>);
    benchmark::RegisterBenchmark("ArcCosine/std_acos", arcCosineOfCornerCosine<libraryArcCosine>);
    for (Spread spread : {Spread::Corners, Spread::Uniform}) {
        const std::string suffix = spread == Spread::Corners ? "/150_corners" : "/150_uniform";
        benchmark::RegisterBenchmark(("ArcCosine/arcCosine" + suffix).c_str(),
                                     arcCosineThroughput<arcCosine>, spread);
        benchmark::RegisterBenchmark(("ArcCosine/std_acos" + suffix).c_str(),
                                     arcCosineThroughput<libraryArcCosine>, spread);
    }
}

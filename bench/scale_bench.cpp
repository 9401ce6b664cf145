// The engine at scale: a lattice of N particles and about 3N links, stepped by
// the ParticleSystem and by the flat baseline.

#include <benchmark/benchmark.h>

#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench_suites.h"
#include "counting_allocator.h"
#include "engine_lattice.h"
#include "flat_links.h"
#include "frame_allocations.h"

namespace {

using Clock = std::chrono::steady_clock;

// boxFor has an exact box for each of these, so the particle count equals the size asked for,
// which scaleCase relies on to recognise its cached case.
constexpr int kSizes[] = {100, 1000, 10000, 100000};
constexpr std::uint64_t kSeed = 7;
// Steps between returns to the initial state, so that the links do not settle
// into their dead zones and every step does comparable work.
constexpr int kStepsPerRestore = 64;
// Enough to catch a mismatch at each size without a long setup; checkFlatBaselineMatchesEngine
// runs more steps at one size.
constexpr int kSetupCheckSteps = 3;

// Stricter than ==, which takes 0.0 and -0.0 as equal and a NaN as different from itself.
bool sameBits(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// Every double of every particle, and the link marks and the clock.
bool sameResults(const ParticleSystem& engine, const FlatLinks& flat, const char* layout,
                 int steps) {
    // Prints the first difference and returns false, so a caller can return its result directly.
    const auto differ = [&](int i, const char* what) {
        std::fprintf(stderr,
                     "\n*** FLAT BASELINE DIFFERS FROM THE ENGINE (%s) after %d steps: particle "
                     "%d, %s ***\n\n",
                     layout, steps, i, what);
        return false;
    };
    for (int i = 0; i < engine.particleCount; ++i) {
        const Particle& p = *engine.particles[i];
        const auto n = static_cast<std::size_t>(i);
        const double flatValues[9] = {flat.px[n], flat.py[n], flat.pz[n], flat.vx[n], flat.vy[n],
                                      flat.vz[n], flat.fx[n], flat.fy[n], flat.fz[n]};
        const double engineValues[9] = {p.position.x, p.position.y, p.position.z,
                                        p.velocity.x, p.velocity.y, p.velocity.z,
                                        p.force.x,    p.force.y,    p.force.z};
        // In the same order as the two value arrays above, since one k indexes all three.
        static const char* const names[9] = {"position x", "position y", "position z",
                                             "velocity x", "velocity y", "velocity z",
                                             "force x",    "force y",    "force z"};
        for (int k = 0; k < 9; ++k) {
            if (!sameBits(flatValues[k], engineValues[k])) {
                return differ(i, names[k]);
            }
        }
        if (p.linked != (flat.linked[n] != 0)) {
            return differ(i, "linked");
        }
    }
    // The clock belongs to no particle, so -1 stands in for the index.
    if (!sameBits(engine.time, flat.time)) {
        return differ(-1, "time");
    }
    return true;
}

// Both sides must start from the same state. They are compared only after the last step, and both
// are left advanced by that many steps.
bool stepAndCompare(EngineLattice& engine, FlatLinks& flat, const char* layout, int steps) {
    for (int s = 0; s < steps; ++s) {
        engine.system->eulerStep();
        flat.step();
    }
    return sameResults(*engine.system, flat, layout, steps);
}

// The lattice of one size in all three forms, checked against each other
// before anything is timed.
struct ScaleCase {
    // Members are initialised in the order they are declared, so lattice has to stay first: the
    // three forms are built from it.
    explicit ScaleCase(int n)
        : lattice(makeLattice(n, kSeed)),
          perLink(lattice, LatticeLinks{}, LinkLayout::PerLink),
          oneForce(lattice, LatticeLinks{}, LinkLayout::OneForce),
          flat(lattice, LatticeLinks{}, kLatticeStep) {
        // The first comparison moves flat forward, so the second needs a baseline still at the
        // initial state.
        FlatLinks flatCopy(lattice, LatticeLinks{}, kLatticeStep);
        if (!stepAndCompare(perLink, flat, "one LinkForce per link", kSetupCheckSteps) ||
            !stepAndCompare(oneForce, flatCopy, "one LinkForce for all", kSetupCheckSteps)) {
            // sameResults has already printed the difference; timings of two computations that
            // disagree could not be compared.
            std::abort();
        }
        // The checks leave all three forms some steps on, so they go back to the start. The flat
        // form takes its state from perLink's saved particles, the same source flatSteps uses.
        perLink.restore();
        oneForce.restore();
        flat.setState(perLink.initialState.data());
    }

    Lattice lattice;
    EngineLattice perLink;
    EngineLattice oneForce;
    FlatLinks flat;
};

// One size at a time: the largest takes a few hundred megabytes in all forms.
ScaleCase& scaleCase(int n) {
    static std::unique_ptr<ScaleCase> current;
    if (!current || current->lattice.particleCount() != n) {
        // Frees the old case before building the next, so that two sizes are never in memory
        // together.
        current.reset();
        current = std::make_unique<ScaleCase>(n);
    }
    return *current;
}

// Times single steps; every kStepsPerRestore steps the state goes back to the
// start, untimed.
template <typename Step, typename Restore>
void timeSteps(benchmark::State& state, const Lattice& lattice, Step step, Restore restore) {
    // The case is shared by several benchmarks and may have been left in the middle of a run.
    restore();
    step();  // sizes anything sized on first use
    restore();
    int sinceRestore = 0;
    double total = 0.0;
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        // Tested before the step, so no more than 64 steps follow one restore and the 65th starts
        // from the initial state again.
        if (sinceRestore == kStepsPerRestore) {
            restore();
            sinceRestore = 0;
        }
        // The counter is read outside the two clock readings, so its cost is not timed, and what a
        // restore allocates is not counted.
        const std::uint64_t allocationsBefore = allocationCount();
        const Clock::time_point start = Clock::now();
        step();
        const Clock::time_point end = Clock::now();
        allocations += allocationCount() - allocationsBefore;
        ++sinceRestore;
        const double seconds = std::chrono::duration<double>(end - start).count();
        total += seconds;
        // Registered with UseManualTime, so this is the time the library reports and uses to
        // choose the number of iterations; the restores stay out of it.
        state.SetIterationTime(seconds);
    }
    const auto steps = static_cast<double>(state.iterations());
    state.counters["particles"] = lattice.particleCount();
    state.counters["links"] = lattice.linkCount();
    // For 1000 particles and 2700 links, a mean step of 27000 ns gives 27 per particle and 10 per
    // link.
    state.counters["ns_per_particle"] = total * 1e9 / (steps * lattice.particleCount());
    state.counters["ns_per_link"] = total * 1e9 / (steps * lattice.linkCount());
    requireNoAllocations(state, allocations, "a step at scale");
}

// Both layouts live in the same case, so the layout only chooses which engine is stepped.
void engineSteps(benchmark::State& state, LinkLayout layout) {
    ScaleCase& c = scaleCase(static_cast<int>(state.range(0)));
    EngineLattice& engine = layout == LinkLayout::PerLink ? c.perLink : c.oneForce;
    timeSteps(
        state, c.lattice, [&] { engine.system->eulerStep(); }, [&] { engine.restore(); });
}

void flatSteps(benchmark::State& state) {
    ScaleCase& c = scaleCase(static_cast<int>(state.range(0)));
    timeSteps(
        state, c.lattice, [&] { c.flat.step(); },
        [&] { c.flat.setState(c.perLink.initialState.data()); });
}

}  // namespace

// The loop over sizes is the outer one because scaleCase holds a single size: run in this order,
// the three benchmarks of a size share one case instead of each rebuilding it.
void registerScaleBenchmarks() {
    for (int n : kSizes) {
        benchmark::RegisterBenchmark("Scale/flat", flatSteps)->Arg(n)->UseManualTime();
        benchmark::RegisterBenchmark("Scale/engine_per_link", engineSteps, LinkLayout::PerLink)
            ->Arg(n)
            ->UseManualTime();
        benchmark::RegisterBenchmark("Scale/engine_one_force", engineSteps, LinkLayout::OneForce)
            ->Arg(n)
            ->UseManualTime();
    }
}

// Compares the flat baseline with both engine layouts, bit for bit, and returns false at the first
// mismatch.
bool checkFlatBaselineMatchesEngine() {
    constexpr int kN = 1000;
    constexpr int kSteps = 50;
    const Lattice lattice = makeLattice(kN, kSeed);
    const LinkBranches branches = countBranches(lattice, LatticeLinks{});
    std::printf(
        "flat baseline check: %d particles, %d links (%d in the dead zone, %d below the "
        "minimum length, %d acting), %d steps\n",
        lattice.particleCount(), lattice.linkCount(), branches.deadZone, branches.belowMinimum,
        branches.acting, kSteps);
    // A branch that no link takes at the start might go untested, and agreement would then say
    // less than it seems to.
    if (branches.deadZone == 0 || branches.belowMinimum == 0 || branches.acting == 0) {
        std::fprintf(stderr,
                     "\n*** FLAT BASELINE CHECK: the lattice misses a branch of the "
                     "link rule ***\n\n");
        return false;
    }
    // Each layout gets a new engine and a new baseline, so both comparisons start from the
    // lattice's initial state.
    for (LinkLayout layout : {LinkLayout::PerLink, LinkLayout::OneForce}) {
        EngineLattice engine(lattice, LatticeLinks{}, layout);
        FlatLinks flat(lattice, LatticeLinks{}, kLatticeStep);
        const char* name =
            layout == LinkLayout::PerLink ? "one LinkForce per link" : "one LinkForce for all";
        if (!stepAndCompare(engine, flat, name, kSteps)) {
            return false;
        }
        std::printf("flat baseline check: identical to the engine with %s\n", name);
    }
    std::printf("\n");
    return true;
}

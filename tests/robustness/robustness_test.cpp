// A host that breaks every rule must not crash the plug-in, make it misbehave
// towards the host, or wreck its ball: randomised sessions of the chaos host,
// and clocks that are not finite.

#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "chaos_host.h"
#include "linked_plugin.h"
#include "loaded_plugin.h"
#include "plugin/plugin_state.h"
#include "render/offscreen_context.h"
#include "scene/ball_controller.h"
#include "scene/body_tables.h"
#include "scene/build_scene.h"
#include "scene/rigidity_switch.h"
#include "scene/scene_renderer.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define ZORBEL_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ZORBEL_SANITIZED 1
#endif
#if defined(ZORBEL_SANITIZED)
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

// The seed of the session in progress, named when a crash or a sanitizer
// report ends the process in it.
volatile std::uint64_t sessionSeed = 0;

extern "C" void nameDyingSession() {
    if (sessionSeed != 0) {
        std::fprintf(stderr, "\nthe process died in the session with seed %llu\n",
                     static_cast<unsigned long long>(sessionSeed));
    }
}

extern "C" void onFatalSignal(int signal) {
    nameDyingSession();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void nameSessionsOnDeath() {
#if defined(ZORBEL_SANITIZED)
    // The sanitizers handle the fatal signals themselves and report first.
    __sanitizer_set_death_callback(&nameDyingSession);
#else
    for (int signal : {SIGSEGV, SIGABRT, SIGFPE, SIGILL}) {
        std::signal(signal, &onFatalSignal);
    }
#endif
}

// One context for the whole process; every frame needs one current.
void ensureContext() {
    static OffscreenContext context(64, 64);
}

// Seeds 1..kSessions, stopped early by whichever budget runs out first.
constexpr std::uint64_t kSessions = 5000;
constexpr long long kCallBudget = 800000;
constexpr auto kTimeBudget = std::chrono::seconds(30);
constexpr int kOperationsPerSession = 2000;
// Every kLoadedShare-th session, up to kMostLoadedSessions, plays the built
// module loaded afresh. Loaded copies stay mapped until the process ends.
constexpr std::uint64_t kLoadedShare = 8;
constexpr int kMostLoadedSessions = 100;
constexpr int kMostReportedFailures = 5;

std::vector<std::uint8_t> sessionBytes(std::uint64_t seed) {
    std::mt19937_64 random(seed);
    std::vector<std::uint8_t> bytes(64 + random() % 4000);
    for (std::uint8_t& b : bytes) {
        b = static_cast<std::uint8_t>(random() >> 56);
    }
    return bytes;
}

struct Session {
    std::string failure;
    long long calls = 0;
    long long frames = 0;
    bool storyEnded = false;  // the linked ball was pressed and its anticipation ended
};

Session playLinked(const std::vector<std::uint8_t>& bytes) {
    resetPluginState();
    ChaosHost host(linkedPlugin(), true);
    Session s;
    s.failure = host.play(bytes.data(), bytes.size(), kOperationsPerSession);
    s.calls = host.calls();
    s.frames = host.framesDrawn();
    s.storyEnded = plugin.scene.ballController.blockArrived && plugin.scene.ballController.finished;
    return s;
}

Session playLoaded(const std::vector<std::uint8_t>& bytes) {
    LoadedPlugin module(ZORBEL_MODULE_PATH);
    ChaosHost host(module.entry(), false);
    Session s;
    s.failure = host.play(bytes.data(), bytes.size(), kOperationsPerSession);
    s.calls = host.calls();
    s.frames = host.framesDrawn();
    return s;
}

TEST(ChaosHost, OrdinaryHostPlaysTheWholeStoryWithoutComplaint) {
    ensureContext();
    // patchControl with a full table, assignID(7), init, then frames at 0,
    // 1/32, 2/32 and so on: the story ends (press, then anticipation) by 113/32.
    std::vector<std::uint8_t> bytes = {0x08, 0x00, 0x0a, 0x07, 0x00, 0x00, 0x00, 0x09};
    bytes.insert(bytes.end(), {0x00, 0xaa, 0x00});  // the first frame at 0: the same clock again
    for (int k = 1; k <= 120; ++k) {
        bytes.insert(bytes.end(), {0x00, 0x00, 0x00});
    }
    const Session s = playLinked(bytes);
    EXPECT_EQ(s.failure, "");
    EXPECT_EQ(s.calls, 3 + 121);
    EXPECT_EQ(s.frames, 121);
    EXPECT_TRUE(s.storyEnded);
}

TEST(ChaosHost, RandomSessionsBreakNoRule) {
    ensureContext();
    const auto start = std::chrono::steady_clock::now();
    long long calls = 0;
    long long frames = 0;
    int sessions = 0;
    int loaded = 0;
    int storiesEnded = 0;
    int failures = 0;
    nameSessionsOnDeath();
    for (std::uint64_t seed = 1; seed <= kSessions; ++seed) {
        if (calls >= kCallBudget || std::chrono::steady_clock::now() - start >= kTimeBudget) {
            break;
        }
        const std::vector<std::uint8_t> bytes = sessionBytes(seed);
        const bool useModule = seed % kLoadedShare == 0 && loaded < kMostLoadedSessions;
        sessionSeed = seed;
        const Session s = useModule ? playLoaded(bytes) : playLinked(bytes);
        sessionSeed = 0;
        ++sessions;
        loaded += useModule ? 1 : 0;
        calls += s.calls;
        frames += s.frames;
        storiesEnded += s.storyEnded ? 1 : 0;
        if (!s.failure.empty()) {
            ADD_FAILURE() << "session with seed " << seed << (useModule ? " (module)" : "") << ": "
                          << s.failure;
            if (++failures == kMostReportedFailures) {
                break;
            }
        }
    }
    std::cout << "[ chaos    ] " << sessions << " sessions (" << loaded
              << " of the loaded module), " << calls << " entry point calls, " << frames
              << " frames drawn, " << storiesEnded << " stories ended\n";
    RecordProperty("sessions", sessions);
    RecordProperty("calls", std::to_string(calls));
}

// What later frames depend on, as raw bits, so that NaN equals the same NaN.
std::vector<std::uint64_t> sceneBits() {
    std::vector<std::uint64_t> bits;
    const auto add = [&bits](double v) { bits.push_back(std::bit_cast<std::uint64_t>(v)); };
    const auto addVec = [&add](const Vec3& v) {
        add(v.x);
        add(v.y);
        add(v.z);
    };
    for (const Particle* p : plugin.scene.sceneSystem->particles) {
        addVec(p->position);
        addVec(p->velocity);
    }
    add(plugin.scene.sceneSystem->time);
    add(plugin.scene.blockX);
    for (float m : plugin.scene.lastDrawn.ballMatrix) {
        add(m);
    }
    for (float m : plugin.scene.lastDrawn.wallMatrix) {
        add(m);
    }
    const BallControllerState& s = plugin.scene.ballController;
    for (bool flag : {s.captured, s.hit, s.blockArrived, s.anticipating, s.finished,
                      plugin.scene.angleForcesInstalled}) {
        add(flag ? 1.0 : 0.0);
    }
    add(s.hitTime);
    add(s.prevDepth);
    add(s.frameCount);
    add(s.targetFrames);
    for (const Vec3& v : s.basePositions) {
        addVec(v);
    }
    for (int i = 0; i < kParticleCount; ++i) {
        addVec(s.targetPositions[i]);
        addVec(s.stepOffsets[i]);
    }
    add(static_cast<double>(plugin.scene.sceneSystem->forces.size()));
    return bits;
}

bool particlesFinite() {
    for (const Particle* p : plugin.scene.sceneSystem->particles) {
        for (int k = 0; k < 3; ++k) {
            if (!std::isfinite(p->position[k]) || !std::isfinite(p->velocity[k])) {
                return false;
            }
        }
    }
    return true;
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr int kStoryFrames = 130;  // frames at k/32; the story ends at 113/32

// A frame at a clock that is not finite, after the ordinary frame at after/32
// (-1: before the first frame).
struct Glitch {
    int after;
    double clock;
};

// The default story with frames at k/32, and glitch frames in between. A
// frame at +infinity moves the block as a still frame at a positive clock
// does; NaN and -infinity frames move nothing. Gives the scene after every
// ordinary frame.
std::vector<std::vector<std::uint64_t>> playStory(const std::vector<Glitch>& glitches,
                                                  bool glitchesAsStillFrames, bool* stayedFinite) {
    resetPluginState();
    FakeHost host;
    const PluginEntryPoints entry = linkedPlugin();
    patchFakeHost(entry);
    entry.init();
    std::vector<std::vector<std::uint64_t>> scenes;
    *stayedFinite = true;
    const auto glitchesAfter = [&](int k) {
        for (const Glitch& g : glitches) {
            if (g.after != k) {
                continue;
            }
            if (!glitchesAsStillFrames) {
                host.time = g.clock;
                entry.redraw_driver(1, 0);
            } else if (g.clock > 0.0) {
                host.time = k / 32.0;
                entry.redraw_driver(1, 0);
            }
            *stayedFinite = *stayedFinite && particlesFinite();
        }
    };
    glitchesAfter(-1);
    for (int k = 0; k <= kStoryFrames; ++k) {
        host.time = k / 32.0;
        entry.redraw_driver(1, 0);
        scenes.push_back(sceneBits());
        *stayedFinite = *stayedFinite && particlesFinite();
        glitchesAfter(k);
    }
    return scenes;
}

TEST(NonFiniteClock, LaterFramesGoOnAsIfTheFrameHadBeenStill) {
    ensureContext();
    // Before the first frame, before the first step, during the approach, in
    // the press, in the anticipation and after the end of the story.
    const std::vector<Glitch> glitches = {
        {-1, kNaN},        {-1, -kInfinity}, {0, kNaN},        {1, kInfinity}, {1, -kInfinity},
        {4, kNaN},         {6, kInfinity},   {6, kNaN},        {40, -kNaN},    {98, kInfinity},
        {100, -kInfinity}, {105, kNaN},      {105, kInfinity}, {120, kNaN},
    };
    bool referenceFinite = false;
    const auto reference = playStory(glitches, true, &referenceFinite);
    ASSERT_TRUE(referenceFinite);
    ASSERT_TRUE(plugin.scene.ballController.finished);

    bool glitchedFinite = false;
    const auto glitched = playStory(glitches, false, &glitchedFinite);
    EXPECT_TRUE(glitchedFinite);
    ASSERT_EQ(glitched.size(), reference.size());
    for (std::size_t k = 0; k < reference.size(); ++k) {
        EXPECT_EQ(glitched[k], reference[k]) << "after the frame at " << k << "/32";
    }
}

}  // namespace

#include "frame_allocations.h"

#include <cstdio>

#include "bench_host.h"
#include "counting_allocator.h"
#include "story.h"

namespace {

int failures = 0;

constexpr int kStoryFrames = 200;
constexpr int kStillFrames = 5;     // frames at an unchanged clock after the story
constexpr int kSwitchInterval = 7;  // frames between mode switches in the switching story

enum class Script { RigidityOn, RigidityOff, Switching };

const char* scriptName(Script script) {
    switch (script) {
        case Script::RigidityOn:
            return "rigidity on";
        case Script::RigidityOff:
            return "rigidity off";
        case Script::Switching:
            return "rigidity switched every few frames";
    }
    return "?";
}

struct StoryAllocations {
    std::uint64_t frame0 = 0;  // time 0: drawn, no step
    std::uint64_t frame1 = 0;  // the first step
    std::uint64_t later = 0;   // every frame after
    int firstLater = -1;       // the first later frame that allocated
};

// Plays the story on the plug-in as it stands, counting per redraw_driver.
StoryAllocations playCounted(Script script) {
    setRigidity(script == Script::RigidityOff ? Rigidity::Off : Rigidity::On);
    StoryAllocations counts;
    for (int f = 0; f <= kStoryFrames + kStillFrames; ++f) {
        if (script == Script::Switching) {
            setRigidity((f / kSwitchInterval) % 2 == 0 ? Rigidity::On : Rigidity::Off);
        }
        const double t = frameTime(f <= kStoryFrames ? f : kStoryFrames);
        const std::uint64_t before = allocationCount();
        redrawAt(t);
        const std::uint64_t made = allocationCount() - before;
        if (f == 0) {
            counts.frame0 = made;
        } else if (f == 1) {
            counts.frame1 = made;
        } else {
            counts.later += made;
            if (made != 0 && counts.firstLater < 0) {
                counts.firstLater = f;
            }
        }
    }
    return counts;
}

void print(const char* when, Script script, const StoryAllocations& counts) {
    std::printf(
        "allocations, %s, %s: frame 0 (time 0, no step) %llu, frame 1 (first step) "
        "%llu, frames 2 to %d %llu",
        when, scriptName(script), static_cast<unsigned long long>(counts.frame0),
        static_cast<unsigned long long>(counts.frame1), kStoryFrames + kStillFrames,
        static_cast<unsigned long long>(counts.later));
    if (counts.firstLater >= 0) {
        std::printf(" (first in frame %d)", counts.firstLater);
    }
    std::printf("\n");
}

}  // namespace

void requireNoAllocations(benchmark::State& state, std::uint64_t allocations, const char* what) {
    if (allocations == 0) {
        return;
    }
    ++failures;
    std::fprintf(stderr,
                 "\n*** ALLOCATION CHECK FAILED: %s: %llu allocation(s) in %lld frame(s); a "
                 "frame after the first must make none ***\n\n",
                 what, static_cast<unsigned long long>(allocations),
                 static_cast<long long>(state.iterations()));
    state.SkipWithError("a frame allocated");
}

int allocationFailures() {
    return failures;
}

bool checkStoryAllocations() {
    glContext().makeCurrent();
    // The first story in a new context also counts what Mesa's llvmpipe
    // allocates while it compiles the drawing's shader variants, the first
    // time each state is drawn. That is the host's driver, not the plug-in,
    // and it happens once per context: shown, not judged.
    startStory(Rigidity::On);
    print("first load, cold OpenGL context", Script::RigidityOn, playCounted(Script::RigidityOn));

    // Each judged story starts from a fresh load of the plug-in, so anything
    // that it sizes on first use shows again, in a context that has compiled
    // its shaders.
    bool ok = true;
    for (Script script : {Script::RigidityOn, Script::RigidityOff, Script::Switching}) {
        reloadPlugin();
        const StoryAllocations counts = playCounted(script);
        print("fresh load, warm OpenGL context", script, counts);
        if (counts.firstLater >= 0) {
            std::fprintf(stderr,
                         "\n*** ALLOCATION CHECK FAILED: %s: frame %d allocated; every frame "
                         "after the first advancing one must make none ***\n\n",
                         scriptName(script), counts.firstLater);
            ok = false;
        }
    }
    std::printf("\n");
    return ok;
}

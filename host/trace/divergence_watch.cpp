/*
 * Collects the signs of a blown-up simulation from single vertices into flags for the current
 * frame, which endFrame turns into warnings and then clears, so it must run after the frame's last
 * vertex and before the next frame's first.
 */
#include "trace/divergence_watch.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr char kMeaning[] =
    "the model's explicit Euler step has diverged; a smaller --step or a shorter shot avoids it";

}  // namespace

// Only vertices that failed the test in vertex get here, so a finite one counts as far without
// another comparison.
void DivergenceWatch::note(double x, double y, double z) {
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) {
        nonFiniteInFrame_ = true;
        return;
    }
    farInFrame_ = true;
    // hypot: the sum of squares may overflow where the distance does not.
    const double distance = std::hypot(x, y, z);
    farthest_ = distance > farthest_ ? distance : farthest_;
}

void DivergenceWatch::endFrame(int frame, double time) {
    if (farInFrame_ && !farTold_) {
        std::fprintf(stderr,
                     "%s: warning: frame %d (t = %.10g): a drawn vertex lies %.3g from the "
                     "scene's centre, beyond %g, out of every view: %s\n",
                     program_, frame, time, farthest_, kFarBound, kMeaning);
        farTold_ = true;
    }
    if (nonFiniteInFrame_ && !nonFiniteTold_) {
        std::fprintf(stderr,
                     "%s: warning: frame %d (t = %.10g): the plug-in drew a vertex that is not "
                     "a finite number, so this and later pictures lack it: %s\n",
                     program_, frame, time, kMeaning);
        // nonFiniteSeen returns this flag, so it turns true at the end of the frame, not at the
        // vertex.
        nonFiniteTold_ = true;
    }
    farInFrame_ = nonFiniteInFrame_ = false;
    farthest_ = 0;
}

void DivergenceWatch::reset() {
    farInFrame_ = nonFiniteInFrame_ = false;
    farthest_ = 0;
    farTold_ = nonFiniteTold_ = false;
}

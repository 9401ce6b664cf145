/*
 * Anchors frame times at the latest step change, so time() stays continuous across it.
 */
#include "session/timeline.h"

Timeline::Timeline(double start, double step) : start_(start), step_(step), anchorTime_(start) {}

void Timeline::setStep(double step) {
    // Read the time first: time() depends on the old anchor frame and step. With step 0.5 from 0,
    // frame 4 anchors at 2.0, and a new step of 0.1 puts frame 5 at 2.1.
    anchorTime_ = time();
    anchorFrame_ = frame_;
    step_ = step;
}

void Timeline::rewind() {
    frame_ = 0;
    anchorFrame_ = 0;
    anchorTime_ = start_;
}

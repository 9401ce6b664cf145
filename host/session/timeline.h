#pragma once

// The host's animation clock: frame 0 at the start time, then one step of
// host time per frame. Each frame's time is counted from the last change of
// the step, not summed frame by frame, so long runs collect no rounding drift
// and a run with one step length gives the same times as any other host.
class Timeline {
  public:
    Timeline(double start, double step);

    int frame() const { return frame_; }
    double time() const { return anchorTime_ + (frame_ - anchorFrame_) * step_; }
    double step() const { return step_; }

    void advance() { ++frame_; }
    // From the current frame on; the frames before keep their times.
    void setStep(double step);
    // Back to frame 0 at the start time, keeping the step.
    void rewind();

  private:
    double start_;
    double step_;
    int frame_ = 0;
    int anchorFrame_ = 0;
    double anchorTime_;
};

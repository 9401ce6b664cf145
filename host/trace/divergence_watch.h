#pragma once

// Tells the user when a plug-in's drawing shows that its simulation has
// blown up: the model steps with explicit Euler, which for a step too long
// for its stiffest spring grows without bound, then overflows to inf and
// nan, after which every picture is empty. Each of the two signs is told
// once, at the first frame that shows it.
class DivergenceWatch {
  public:
    // How far from the scene's centre a vertex is absurd: the host's camera
    // stands 20 units from the centre and clips at 100, so beyond 80 a
    // vertex lies past the far plane whichever way the camera looks. The
    // default ball stays within 3.
    static constexpr double kFarBound = 80.0;

    // program names the messages ("plugin-host").
    explicit DivergenceWatch(const char* program) : program_(program) {}

    // Each vertex the plug-in draws. One comparison while all is well: a nan
    // fails it too.
    void vertex(double x, double y, double z) {
        if (!(x * x + y * y + z * z <= kFarBound * kFarBound)) {
            note(x, y, z);
        }
    }

    // At the end of a frame: a one-line warning on stderr for each sign
    // first seen in it; time is the clock the plug-in read.
    void endFrame(int frame, double time);

    // A fresh start of the plug-in: its signs are told again.
    void reset();

    // Whether a frame has shown a vertex that is not a finite number: the
    // simulation cannot come back from that.
    bool nonFiniteSeen() const { return nonFiniteTold_; }

  private:
    void note(double x, double y, double z);

    const char* program_;
    bool farInFrame_ = false, nonFiniteInFrame_ = false;
    double farthest_ = 0;  // in this frame
    bool farTold_ = false, nonFiniteTold_ = false;
};

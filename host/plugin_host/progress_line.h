#pragma once

#include <chrono>
#include <cstddef>

// A run's progress through its frames, on stderr. Away from a terminal (a
// log, a pipe) one line as the frames start, "rendering N frames", when the
// run has one, and nothing more. On a terminal nothing for a run's first two
// seconds; after that a line rewritten in place a few times a second, "frame
// N of M, R frames/s, T left", and at the end the frames' count and time.
class ProgressLine {
  public:
    // startLine: the line away from a terminal, or null for none.
    ProgressLine(int frames, const char* startLine);
    // A run that stops early leaves the line as it was, ended.
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // After each frame, done of them so far: on a terminal a clock read,
    // and now and then the line.
    void frameDone(int done) {
        if (terminal_) {
            look(done);
        }
    }
    // After the last frame.
    void finish();

  private:
    using Clock = std::chrono::steady_clock;

    void look(int done);
    void show(const char* text);

    int frames_;
    bool terminal_;
    Clock::time_point start_;
    Clock::time_point due_;  // the next rewrite
    std::size_t shown_ = 0;  // the length of the line on the terminal
};

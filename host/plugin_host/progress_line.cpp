/*
 * Shows a run's pace and time left on a terminal. Each look compares the clock with due_ and
 * mostly returns at once; when the time has come it formats a line and hands it to show, which
 * overwrites the last one. shown_ stays 0 until a line has been written, which is how finish knows
 * whether there is one to replace.
 */
#include "plugin_host/progress_line.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "session/open_line.h"

namespace {

constexpr auto kQuiet = std::chrono::seconds(2);  // a shorter run shows nothing
constexpr auto kRewrite = std::chrono::milliseconds(250);

// "7 s", "3 min 05 s", "2 h 04 min".
std::string duration(double seconds) {
    // Rounded before the unit is chosen, so 59.6 gives "1 min 00 s" and not "60 s".
    const long s = static_cast<long>(seconds + 0.5);
    char text[48];
    if (s < 60) {
        std::snprintf(text, sizeof text, "%ld s", s);
    } else if (s < 3600) {
        std::snprintf(text, sizeof text, "%ld min %02ld s", s / 60, s % 60);
    } else {
        std::snprintf(text, sizeof text, "%ld h %02ld min", s / 3600, s / 60 % 60);
    }
    return text;
}

// "1306 frames/s", "9.9 frames/s".
std::string rate(double framesPerSecond) {
    char text[48];
    std::snprintf(text, sizeof text, framesPerSecond >= 10 ? "%.0f frames/s" : "%.2g frames/s",
                  framesPerSecond);
    return text;
}

double secondsBetween(std::chrono::steady_clock::time_point from,
                      std::chrono::steady_clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

}  // namespace

ProgressLine::ProgressLine(int frames, const char* startLine)
    : frames_(frames),
      terminal_(isatty(STDERR_FILENO) != 0),
      start_(Clock::now()),
      due_(start_ + kQuiet) {
    if (!terminal_ && startLine != nullptr) {
        std::fprintf(stderr, "plugin-host: %s\n", startLine);
    }
}

ProgressLine::~ProgressLine() {
    endOpenLine();
}

void ProgressLine::look(int done) {
    const Clock::time_point now = Clock::now();
    if (now < due_) {
        return;
    }
    // Counted from now and not from the old due time, so a slow frame does not bring a burst of
    // rewrites.
    due_ = now + kRewrite;
    // The first due time lies after start_, so the divisor is positive; done must be at least 1,
    // as the time left divides by this rate. 50 of 200 frames in 5 s is 10 a second, with 15 s
    // left.
    const double perSecond = done / secondsBetween(start_, now);
    char text[160];
    std::snprintf(text, sizeof text, "frame %d of %d, %s, %s left", done, frames_,
                  rate(perSecond).c_str(), duration((frames_ - done) / perSecond).c_str());
    show(text);
}

void ProgressLine::finish() {
    if (shown_ == 0) {
        return;
    }
    const double elapsed = secondsBetween(start_, Clock::now());
    char text[160];
    std::snprintf(text, sizeof text, "%d frames in %s, %s", frames_, duration(elapsed).c_str(),
                  rate(frames_ / elapsed).c_str());
    show(text);
    endOpenLine();
}

void ProgressLine::show(const char* text) {
    std::string line = std::string("\rplugin-host: ") + text;
    // Blanks over what a longer line before left.
    const std::size_t length = line.size();
    // Both lengths count the prefix, so a line of 60 after one of 64 gets 4 blanks.
    line.append(shown_ > length ? shown_ - length : 0, ' ');
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    shown_ = length;
    noteOpenLine(true);
}

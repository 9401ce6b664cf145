#pragma once

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

// The inputs of another run's boundary trace (its "request -> values"
// lines), handed out in their order. The whole file is checked when it is
// opened, line by line in a buffer of fixed size, so that a bad trace is
// refused before a run begins and a long one never sits in memory; the
// inputs are then read again one at a time as the plug-in asks for them.
class ReplayTrace {
  public:
    // The longest line taken: far beyond any a host writes (a 16-value
    // matrix read-back is some 400 bytes, a control label at most a few
    // thousand), and small enough to hold.
    static constexpr std::size_t kMaxLineBytes = 65536;

    struct Input {
        std::string request;  // "getTime", "glGetFloatv 0xba6"
        std::vector<double> values;
        long line = 0;
    };

    // Checks the whole trace; throws std::runtime_error naming the file, the
    // line and what is wrong with it.
    explicit ReplayTrace(const std::string& path);
    ~ReplayTrace();
    ReplayTrace(const ReplayTrace&) = delete;
    ReplayTrace& operator=(const ReplayTrace&) = delete;

    const std::string& path() const { return path_; }
    // The frames (redraw_driver calls) and the inputs the trace holds.
    int frames() const { return frames_; }
    long inputs() const { return inputs_; }
    // The clock's step from frame 0 to frame 1 as the plug-in read it, or nan.
    double firstStep() const { return frameClocks_[1] - frameClocks_[0]; }

    // The next input into input; false after the last one.
    bool next(Input& input);

  private:
    enum class Line { input, other, end };
    // The next line into buffer_ or false at the end of the file; throws
    // for a line that is too long or cut short.
    bool readLine();
    Line parse(Input& input) const;
    void noteClock(const Input& input);
    // what follows "replay trace 'PATH' line N".
    [[noreturn]] void fail(const std::string& what) const;

    std::string path_;
    std::FILE* file_ = nullptr;
    std::vector<char> buffer_;
    std::size_t length_ = 0;
    long lineNumber_ = 0;
    int frames_ = 0;
    long inputs_ = 0;
    double frameClocks_[2] = {std::nan(""), std::nan("")};
};

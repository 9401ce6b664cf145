#pragma once

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "images/image.h"

struct GifFileType;
class GifStream;

// Writes an animated, endlessly looping GIF one frame at a time, so a long
// run never holds all its frames in memory. Each frame gets its own palette
// of 256 colours chosen by median cut. Every failure throws
// std::runtime_error naming the file.
class GifWriter {
  public:
    // delaySeconds: how long each frame is shown.
    GifWriter(const std::string& path, int width, int height, double delaySeconds);
    ~GifWriter();
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;

    void addFrame(const Image& frame);
    // Finishes the file; without it the destructor closes a file that is not
    // to be used.
    void close();

    // GIF delays count hundredths of a second; viewers show delays below 2 as
    // much slower, so that is the shortest delay written.
    static int delayCentiseconds(double seconds) {
        constexpr double kMinDelay = 2, kMaxDelay = 65535;  // centiseconds
        return static_cast<int>(
            std::clamp(std::round(std::fabs(seconds) * 100.0), kMinDelay, kMaxDelay));
    }

  private:
#if !defined(_WIN32)
    [[noreturn]] void fail(int errorCode) const;
#endif

    std::string path_;
    int width_;
    int height_;
    int delay_;
#if defined(_WIN32)
    std::unique_ptr<GifStream> stream_;  // giflib has no Windows build here
#else
    GifFileType* gif_ = nullptr;
#endif
};

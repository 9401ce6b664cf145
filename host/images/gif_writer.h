#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "images/gif_frame.h"
#include "images/image.h"

// Writes an animated, endlessly looping GIF one frame at a time, so a long
// run never holds all its frames in memory. Each frame gets its own palette
// of 256 colours chosen by median cut (GifFrameEncoder). The bytes are those
// giflib writes. Every failure throws std::runtime_error naming the file.
class GifWriter {
  public:
    // delaySeconds: how long each frame is shown.
    GifWriter(const std::string& path, int width, int height, double delaySeconds);
    ~GifWriter();
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;

    void addFrame(const Image& frame);
    // A frame that a GifFrameEncoder made with delay(), in the file's order.
    void addEncodedFrame(const std::vector<std::uint8_t>& bytes);
    // Finishes the file; without it the destructor closes a file that is not
    // to be used.
    void close();

    int delay() const { return delay_; }

    // GIF delays count hundredths of a second; viewers show delays below 2 as
    // much slower, so that is the shortest delay written.
    static int delayCentiseconds(double seconds) {
        constexpr double kMinDelay = 2, kMaxDelay = 65535;  // centiseconds
        return static_cast<int>(
            std::clamp(std::round(std::fabs(seconds) * 100.0), kMinDelay, kMaxDelay));
    }

  private:
    void put(const void* bytes, std::size_t count);
    [[noreturn]] void fail() const;

    std::string path_;
    int delay_;
    std::FILE* file_ = nullptr;
    GifFrameEncoder encoder_;
    std::vector<std::uint8_t> frameBytes_;
};

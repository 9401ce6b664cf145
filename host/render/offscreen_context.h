#pragma once

#include <cstdint>
#include <vector>

// A headless desktop OpenGL (compatibility profile) context on Mesa through
// EGL's surfaceless platform, rendering into a pbuffer of a fixed size. No
// X server, window or GPU is needed. On Windows: a WGL context rendering into a
// WGL pbuffer of that size. The constructor makes it current and
// throws std::runtime_error naming the failing step.
class OffscreenContext {
  public:
    OffscreenContext(int width, int height);
    ~OffscreenContext();
    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;

    void makeCurrent();
    int width() const { return width_; }
    int height() const { return height_; }

    // The colour buffer as RGBA bytes, top row first.
    std::vector<std::uint8_t> readPixels() const;
    // The colour buffer as it holds it, bottom row first, into rows (its
    // memory kept from frame to frame).
    void readRows(std::vector<std::uint8_t>& rows) const;

  private:
    int width_;
    int height_;
    void* display_ = nullptr;
    void* surface_ = nullptr;
    void* context_ = nullptr;
#if defined(_WIN32)
    // WGL needs a window to start; the frames go to a pbuffer as on Linux.
    void* pbuffer_ = nullptr;
#endif
};

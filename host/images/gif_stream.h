#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "images/image.h"

// An animated, endlessly looping GIF written with no library: each frame
// gets its own 256-colour palette by medianCut (giflib's choice, so the
// pictures decode to the same pixels as giflib's GifWriter gives) and is
// LZW-compressed here. Used where giflib is not available. Every failure
// throws std::runtime_error naming the file.
class GifStream {
  public:
    GifStream(const std::string& path, int width, int height, int delayCentiseconds);
    ~GifStream();
    GifStream(const GifStream&) = delete;
    GifStream& operator=(const GifStream&) = delete;

    void addFrame(const Image& frame);
    void close();

  private:
    void put(const void* bytes, std::size_t count);
    void putByte(int byte);
    void putWord(int word);
    [[noreturn]] void fail() const;

    std::string path_;
    int width_;
    int height_;
    int delay_;
    std::FILE* file_ = nullptr;
};

#pragma once

#include <cstdint>
#include <vector>

#include "images/image.h"
#include "images/median_cut.h"

// One frame of an animated GIF, encoded on its own: its graphic control
// extension (the delay, no disposal, no transparency), its image descriptor,
// a local palette of 256 colours by median cut, and its LZW-compressed
// indices. A frame depends on no other, so frames can be encoded on several
// threads at once, one encoder each, and written in order (GifStream). The
// bytes are those giflib writes for the same frame.
class GifFrameEncoder {
  public:
    GifFrameEncoder();

    // The frame's bytes, replacing what out held (its capacity is kept).
    void encode(const Image& frame, int delayCentiseconds, std::vector<std::uint8_t>& out);

  private:
    void compress(const std::vector<std::uint8_t>& indices, std::vector<std::uint8_t>& out);

    MedianCutPalette palette_;
    // LZW's code tree: next_[code * 256 + byte] is the code of that run plus
    // byte, 0 for none yet; set_ lists the entries made since the last clear,
    // so that a clear resets only those.
    std::vector<std::uint16_t> next_;
    std::vector<std::uint32_t> set_;
};

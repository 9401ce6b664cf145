#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// An RGBA picture, 8 bits a channel, top row first.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    Image() = default;
    Image(int w, int h, std::uint32_t fillRgb = 0);

    std::uint8_t* pixel(int x, int y) {
        return &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    }
    const std::uint8_t* pixel(int x, int y) const {
        return &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    }
};

// Rows of 8-bit pixels held elsewhere: the top row at `top`, `stride` bytes
// from one row to the next (negative for a framebuffer read bottom row
// first), each pixel red, green, blue, alpha or, with blueFirst, blue, green,
// red, alpha (the order a framebuffer is read in without converting).
struct PixelRows {
    const std::uint8_t* top = nullptr;
    std::ptrdiff_t stride = 0;
    int width = 0;
    int height = 0;
    bool blueFirst = false;
};

// Each output pixel is the rounded mean of a factor x factor block: used both
// to resolve the supersampled frame and to make contact-sheet thumbnails. The
// second form writes into result (red first), reusing its memory.
Image downscale(const Image& source, int factor);
void downscale(const PixelRows& source, int factor, Image& result);

// Copies source into target with its top-left corner at (x, y); whatever
// falls outside target is cut off.
void paste(Image& target, const Image& source, int x, int y);

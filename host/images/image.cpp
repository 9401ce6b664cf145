#include "images/image.h"

#include <algorithm>
#include <cstring>

Image::Image(int w, int h, std::uint32_t fillRgb)
    : width(w), height(h), rgba(static_cast<std::size_t>(w) * h * 4) {
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = static_cast<std::uint8_t>(fillRgb >> 16);
        rgba[i + 1] = static_cast<std::uint8_t>(fillRgb >> 8);
        rgba[i + 2] = static_cast<std::uint8_t>(fillRgb);
        rgba[i + 3] = 255;
    }
}

namespace {

// The rounded mean of each channel of four pixels, two of them from each row.
using Bytes8 = std::uint8_t __attribute__((vector_size(8)));
using Bytes16 = std::uint8_t __attribute__((vector_size(16)));
using Words8 = std::uint16_t __attribute__((vector_size(16)));
using Words16 = std::uint16_t __attribute__((vector_size(32)));

// Halves a pair of rows: out gets width / 2 pixels, each the mean of a 2 x 2
// block, the sums rounded as (sum + 2) / 4. Two output pixels at a time in
// 16-bit lanes, then one at a time.
void halveRows(const std::uint8_t* upper, const std::uint8_t* lower, int outWidth,
               std::uint8_t* out) {
    int x = 0;
    for (; x + 2 <= outWidth; x += 2) {
        Bytes16 a;
        Bytes16 b;
        std::memcpy(&a, upper + 8 * x, sizeof a);
        std::memcpy(&b, lower + 8 * x, sizeof b);
        const Words16 columns =
            __builtin_convertvector(a, Words16) + __builtin_convertvector(b, Words16);
        // Pixels 0 and 1 of the four make the first output pixel, 2 and 3 the second.
        const Words8 sums = __builtin_shufflevector(columns, columns, 0, 1, 2, 3, 8, 9, 10, 11) +
                            __builtin_shufflevector(columns, columns, 4, 5, 6, 7, 12, 13, 14, 15);
        const Bytes8 means = __builtin_convertvector((sums + 2) >> 2, Bytes8);
        std::memcpy(out + 4 * x, &means, sizeof means);
    }
    for (; x < outWidth; ++x) {
        for (int c = 0; c < 4; ++c) {
            const int sum =
                upper[8 * x + c] + upper[8 * x + 4 + c] + lower[8 * x + c] + lower[8 * x + 4 + c];
            out[4 * x + c] = static_cast<std::uint8_t>((sum + 2) / 4);
        }
    }
}

}  // namespace

Image downscale(const Image& source, int factor) {
    Image result;
    downscale(PixelRows{source.rgba.data(), static_cast<std::ptrdiff_t>(source.width) * 4,
                        source.width, source.height},
              factor, result);
    return result;
}

void downscale(const PixelRows& source, int factor, Image& result) {
    result.width = source.width / factor;
    result.height = source.height / factor;
    result.rgba.resize(static_cast<std::size_t>(result.width) * result.height * 4);
    const auto row = [&source](int y) { return source.top + y * source.stride; };
    if (factor == 1) {
        for (int y = 0; y < result.height; ++y) {
            std::memcpy(result.pixel(0, y), row(y), static_cast<std::size_t>(result.width) * 4);
        }
        return;
    }
    if (factor == 2) {
        for (int y = 0; y < result.height; ++y) {
            halveRows(row(2 * y), row(2 * y + 1), result.width, result.pixel(0, y));
        }
        return;
    }
    const int samples = factor * factor;
    for (int y = 0; y < result.height; ++y) {
        for (int x = 0; x < result.width; ++x) {
            int sum[4] = {0, 0, 0, 0};
            for (int dy = 0; dy < factor; ++dy) {
                const std::uint8_t* p =
                    row(y * factor + dy) + static_cast<std::size_t>(x) * factor * 4;
                for (int dx = 0; dx < factor; ++dx, p += 4) {
                    for (int c = 0; c < 4; ++c) {
                        sum[c] += p[c];
                    }
                }
            }
            std::uint8_t* out = result.pixel(x, y);
            for (int c = 0; c < 4; ++c) {
                out[c] = static_cast<std::uint8_t>((sum[c] + samples / 2) / samples);
            }
        }
    }
}

void paste(Image& target, const Image& source, int x, int y) {
    const int firstRow = std::max(0, -y);
    const int lastRow = std::min(source.height, target.height - y);
    const int firstColumn = std::max(0, -x);
    const int lastColumn = std::min(source.width, target.width - x);
    if (firstColumn >= lastColumn) {
        return;
    }
    for (int row = firstRow; row < lastRow; ++row) {
        std::copy(source.pixel(firstColumn, row), source.pixel(lastColumn - 1, row) + 4,
                  target.pixel(x + firstColumn, y + row));
    }
}

/*
 * Fills, shrinks and pastes 8-bit RGBA pictures. Both forms of downscale end in the PixelRows one,
 * which sizes the result and then either copies rows straight across or hands them to
 * downscaleRows, compiled once for each channel order. Factor 2 takes a vector path through
 * halveRows and halveLanes, with a scalar loop for the pixels left at the end of a row; larger
 * factors use a plain block sum. All paths round alike, so the choice of path does not change the
 * pixels.
 */
#include "images/image.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// fillRgb is 0xRRGGBB, so 0x336699 gives the bytes 51, 102, 153, 255; the picture is always
// opaque.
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

// Where output channel c (red, green, blue, alpha) is in a source pixel.
template <bool kBlueFirst>
constexpr int sourceChannel(int c) {
    // Swaps 0 and 2 for blue-first pixels; green and alpha keep their places.
    return kBlueFirst && c != 1 && c != 3 ? 2 - c : c;
}

// Halves a pair of rows: out gets outWidth pixels, each the mean of a 2 x 2
// block, the sums rounded as (sum + 2) / 4. Several output pixels at a time
// in 16-bit lanes (SSE2's on x86, GCC's vectors elsewhere), then one at a
// time.
template <bool kBlueFirst>
int halveLanes(const std::uint8_t* upper, const std::uint8_t* lower, int outWidth,
               std::uint8_t* out);

#if defined(__SSE2__)

// Two output pixels from four source pixels of each row.
template <bool kBlueFirst>
__m128i halveFour(const std::uint8_t* upper, const std::uint8_t* lower) {
    // Interleaving with zero widens bytes to 16 bits, enough for the largest sum, 4 * 255 + 2 =
    // 1022.
    const __m128i zero = _mm_setzero_si128();
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(upper));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lower));
    // Pixels 0 and 1, and 2 and 3, as 16-bit channels, the rows added.
    const __m128i first = _mm_add_epi16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero));
    const __m128i second = _mm_add_epi16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero));
    // Regroups the halves so that pixels 0 and 2 are added to pixels 1 and 3, giving the two block
    // sums side by side.
    __m128i sums =
        _mm_add_epi16(_mm_unpacklo_epi64(first, second), _mm_unpackhi_epi64(first, second));
    // Adding 2 before the shift rounds to nearest, halves up: a sum of 5 gives 1, a sum of 6 gives
    // 2.
    sums = _mm_srli_epi16(_mm_add_epi16(sums, _mm_set1_epi16(2)), 2);
    if (kBlueFirst) {
        // Swaps words 0 and 2 of each pixel, turning blue-first into red-first; the low and high
        // halves each hold one pixel.
        sums = _mm_shufflelo_epi16(sums, _MM_SHUFFLE(3, 0, 1, 2));
        sums = _mm_shufflehi_epi16(sums, _MM_SHUFFLE(3, 0, 1, 2));
    }
    return sums;
}

template <bool kBlueFirst>
int halveLanes(const std::uint8_t* upper, const std::uint8_t* lower, int outWidth,
               std::uint8_t* out) {
    int x = 0;
    // Four output pixels use 32 bytes of each source row, so this bound keeps the loads inside the
    // row. For outWidth 10 it stops at 8 and the caller does the last two.
    for (; x + 4 <= outWidth; x += 4) {
        const __m128i left = halveFour<kBlueFirst>(upper + 8 * x, lower + 8 * x);
        const __m128i right = halveFour<kBlueFirst>(upper + 8 * x + 16, lower + 8 * x + 16);
        // The means are at most 255, so the saturating pack only narrows them.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * x), _mm_packus_epi16(left, right));
    }
    return x;
}

#else

using Bytes8 = std::uint8_t __attribute__((vector_size(8)));
using Bytes16 = std::uint8_t __attribute__((vector_size(16)));
using Words8 = std::uint16_t __attribute__((vector_size(16)));
using Words16 = std::uint16_t __attribute__((vector_size(32)));

template <bool kBlueFirst>
int halveLanes(const std::uint8_t* upper, const std::uint8_t* lower, int outWidth,
               std::uint8_t* out) {
    // Constants, because the shuffle below needs its indices at compile time.
    constexpr int r = sourceChannel<kBlueFirst>(0);
    constexpr int b = sourceChannel<kBlueFirst>(2);
    int x = 0;
    for (; x + 2 <= outWidth; x += 2) {
        Bytes16 a;
        Bytes16 c;
        // memcpy, as the rows need not be aligned for a vector type.
        std::memcpy(&a, upper + 8 * x, sizeof a);
        std::memcpy(&c, lower + 8 * x, sizeof c);
        // Four source pixels, each row's added: pixels 0 and 1 make the first
        // output pixel, 2 and 3 the second.
        const Words16 columns =
            __builtin_convertvector(a, Words16) + __builtin_convertvector(c, Words16);
        // The first shuffle takes source pixels 0 and 2, the second 1 and 3, both already in
        // red-first order, so one addition makes both block sums.
        const Words8 sums =
            __builtin_shufflevector(columns, columns, r, 1, b, 3, 8 + r, 9, 8 + b, 11) +
            __builtin_shufflevector(columns, columns, 4 + r, 5, 4 + b, 7, 12 + r, 13, 12 + b, 15);
        const Bytes8 means = __builtin_convertvector((sums + 2) >> 2, Bytes8);
        std::memcpy(out + 4 * x, &means, sizeof means);
    }
    return x;
}

#endif

template <bool kBlueFirst>
void halveRows(const std::uint8_t* upper, const std::uint8_t* lower, int outWidth,
               std::uint8_t* out) {
    // Continues where the vector loop stopped, which may be at outWidth already.
    for (int x = halveLanes<kBlueFirst>(upper, lower, outWidth, out); x < outWidth; ++x) {
        for (int k = 0; k < 4; ++k) {
            const int s = sourceChannel<kBlueFirst>(k);
            const int sum =
                upper[8 * x + s] + upper[8 * x + 4 + s] + lower[8 * x + s] + lower[8 * x + 4 + s];
            out[4 * x + k] = static_cast<std::uint8_t>((sum + 2) / 4);
        }
    }
}

template <bool kBlueFirst>
void downscaleRows(const PixelRows& source, int factor, Image& result) {
    // Multiplying by a signed stride lets the same code walk a picture stored bottom row first.
    const auto row = [&source](int y) { return source.top + y * source.stride; };
    // Reached only for blue-first sources, as downscale copies the others directly; what is left
    // to do is the channel swap.
    if (factor == 1) {
        for (int y = 0; y < result.height; ++y) {
            const std::uint8_t* in = row(y);
            std::uint8_t* out = result.pixel(0, y);
            for (int x = 0; x < result.width * 4; x += 4) {
                for (int k = 0; k < 4; ++k) {
                    out[x + k] = in[x + sourceChannel<kBlueFirst>(k)];
                }
            }
        }
        return;
    }
    if (factor == 2) {
        for (int y = 0; y < result.height; ++y) {
            halveRows<kBlueFirst>(row(2 * y), row(2 * y + 1), result.width, result.pixel(0, y));
        }
        return;
    }
    // Half the sample count is added before dividing, to round to nearest. With factor 3, a sum of
    // 13 gives 17 / 9 = 1 and 14 gives 18 / 9 = 2.
    const int samples = factor * factor;
    for (int y = 0; y < result.height; ++y) {
        for (int x = 0; x < result.width; ++x) {
            int sum[4] = {0, 0, 0, 0};
            for (int dy = 0; dy < factor; ++dy) {
                const std::uint8_t* p =
                    row(y * factor + dy) + static_cast<std::size_t>(x) * factor * 4;
                for (int dx = 0; dx < factor; ++dx, p += 4) {
                    for (int k = 0; k < 4; ++k) {
                        sum[k] += p[sourceChannel<kBlueFirst>(k)];
                    }
                }
            }
            std::uint8_t* out = result.pixel(x, y);
            for (int k = 0; k < 4; ++k) {
                out[k] = static_cast<std::uint8_t>((sum[k] + samples / 2) / samples);
            }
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

// factor must be at least 1. Columns and rows that do not fill a block are dropped: a width of 101
// halves to 50. source must not point into result, whose memory is resized and overwritten.
void downscale(const PixelRows& source, int factor, Image& result) {
    result.width = source.width / factor;
    result.height = source.height / factor;
    result.rgba.resize(static_cast<std::size_t>(result.width) * result.height * 4);
    if (factor == 1 && !source.blueFirst) {
        // Row by row, because the stride may be negative or wider than the pixels.
        for (int y = 0; y < result.height; ++y) {
            std::memcpy(result.pixel(0, y), source.top + y * source.stride,
                        static_cast<std::size_t>(result.width) * 4);
        }
        return;
    }
    source.blueFirst ? downscaleRows<true>(source, factor, result)
                     : downscaleRows<false>(source, factor, result);
}

// Works out which part of source lands inside target. With x = -3, a source 10 wide and a target 5
// wide, columns 3 to 7 are copied to 0 to 4.
void paste(Image& target, const Image& source, int x, int y) {
    const int firstRow = std::max(0, -y);
    const int lastRow = std::min(source.height, target.height - y);
    const int firstColumn = std::max(0, -x);
    const int lastColumn = std::min(source.width, target.width - x);
    // An empty column range must stop here, since the row copy below would form pointers outside
    // it; an empty row range just skips the loop.
    if (firstColumn >= lastColumn) {
        return;
    }
    for (int row = firstRow; row < lastRow; ++row) {
        // The end is the last pixel plus 4 because pixel(lastColumn, row) could index past the end
        // of the vector on the last row.
        std::copy(source.pixel(firstColumn, row), source.pixel(lastColumn - 1, row) + 4,
                  target.pixel(x + firstColumn, y + row));
    }
}

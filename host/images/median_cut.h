#pragma once

#include <array>
#include <cstdint>
#include <vector>

// A palette of up to 256 colours for one RGBA picture by median cut on a
// 5-bit-per-channel histogram, and each pixel's palette index. It chooses
// exactly what giflib's GifQuantizeBuffer chooses, so a GIF written with it
// decodes to the same pixels as one written with giflib.
struct MedianCutPalette {
    std::array<std::array<std::uint8_t, 3>, 256> colours{};  // unused entries are black
    int size = 0;
    std::vector<std::uint8_t> indices;  // one a pixel, top row first
    // The histogram's cells, kept between pictures.
    struct Cell {
        std::uint8_t rgb[3];
        std::uint8_t paletteIndex;
        long long count;
        Cell* next;
    };
    std::vector<Cell> cells;
};

MedianCutPalette medianCut(const std::vector<std::uint8_t>& rgba, int width, int height);
// The same into a palette kept from an earlier picture, reusing its memory.
void medianCut(const std::vector<std::uint8_t>& rgba, int width, int height,
               MedianCutPalette& palette);

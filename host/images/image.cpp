#include "images/image.h"

#include <algorithm>

Image::Image(int w, int h, std::uint32_t fillRgb)
    : width(w), height(h), rgba(static_cast<std::size_t>(w) * h * 4) {
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = static_cast<std::uint8_t>(fillRgb >> 16);
        rgba[i + 1] = static_cast<std::uint8_t>(fillRgb >> 8);
        rgba[i + 2] = static_cast<std::uint8_t>(fillRgb);
        rgba[i + 3] = 255;
    }
}

Image downscale(const Image& source, int factor) {
    Image result(source.width / factor, source.height / factor);
    const int samples = factor * factor;
    for (int y = 0; y < result.height; ++y) {
        for (int x = 0; x < result.width; ++x) {
            int sum[4] = {0, 0, 0, 0};
            for (int dy = 0; dy < factor; ++dy) {
                for (int dx = 0; dx < factor; ++dx) {
                    const std::uint8_t* p = source.pixel(x * factor + dx, y * factor + dy);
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
    return result;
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

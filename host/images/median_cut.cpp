#include "images/median_cut.h"

#include <algorithm>

namespace {

constexpr int kBits = 5;  // per channel in the histogram
constexpr int kShift = 8 - kBits;
constexpr int kCells = 1 << (3 * kBits);
constexpr int kMaxPalette = 256;

using Cell = MedianCutPalette::Cell;

// A box of histogram cells that becomes one palette entry. Bounds are kept in
// 8-bit arithmetic that wraps, as giflib keeps them.
struct Box {
    std::uint8_t minimum[3] = {0, 0, 0};
    std::uint8_t width[3] = {255, 255, 255};
    unsigned cellCount = 0;
    long long pixelCount = 0;
    Cell* cells = nullptr;
};

int cellOf(const std::uint8_t* pixel) {
    return ((pixel[0] >> kShift) << (2 * kBits)) + ((pixel[1] >> kShift) << kBits) +
           (pixel[2] >> kShift);
}

// Orders cells by the split axis first, then the other two in turn; cells are
// distinct colours, so the order is total and any sort gives the same result.
int sortKey(const Cell* cell, int axis) {
    return cell->rgb[axis] * 256 * 256 + cell->rgb[(axis + 1) % 3] * 256 +
           cell->rgb[(axis + 2) % 3];
}

// Splits the box with the widest side (first found) at the median pixel count
// along that side, until there are enough boxes or none has two cells.
int subdivide(Box* boxes, int wanted) {
    int count = 1;
    std::vector<Cell*> sorted;
    while (wanted > count) {
        int widest = -1, index = 0, axis = 0;
        for (int i = 0; i < count; ++i) {
            for (int j = 0; j < 3; ++j) {
                if (static_cast<int>(boxes[i].width[j]) > widest && boxes[i].cellCount > 1) {
                    widest = boxes[i].width[j];
                    index = i;
                    axis = j;
                }
            }
        }
        if (widest == -1) {
            break;
        }
        Box& box = boxes[index];
        sorted.clear();
        for (Cell* c = box.cells; c != nullptr && sorted.size() < box.cellCount; c = c->next) {
            sorted.push_back(c);
        }
        std::sort(sorted.begin(), sorted.end(), [axis](const Cell* a, const Cell* b) {
            return sortKey(a, axis) < sortKey(b, axis);
        });
        for (std::size_t j = 0; j + 1 < sorted.size(); ++j) {
            sorted[j]->next = sorted[j + 1];
        }
        sorted.back()->next = nullptr;
        Cell* cell = box.cells = sorted.front();

        long long remaining = box.pixelCount / 2 - cell->count;
        unsigned firstCells = 1;
        long long firstPixels = cell->count;
        while (cell->next != nullptr && (remaining -= cell->next->count) >= 0 &&
               cell->next->next != nullptr) {
            cell = cell->next;
            ++firstCells;
            firstPixels += cell->count;
        }
        const auto maxFirst = static_cast<std::uint8_t>(cell->rgb[axis] << kShift);
        const auto minSecond = static_cast<std::uint8_t>(cell->next->rgb[axis] << kShift);

        Box& added = boxes[count];
        added.cells = cell->next;
        cell->next = nullptr;
        // giflib gives the new box the first half's pixel count; so do we.
        added.pixelCount = firstPixels;
        box.pixelCount -= firstPixels;
        added.cellCount = box.cellCount - firstCells;
        box.cellCount = firstCells;
        for (int j = 0; j < 3; ++j) {
            added.minimum[j] = box.minimum[j];
            added.width[j] = box.width[j];
        }
        added.width[axis] =
            static_cast<std::uint8_t>(added.minimum[axis] + added.width[axis] - minSecond);
        added.minimum[axis] = minSecond;
        box.width[axis] = static_cast<std::uint8_t>(maxFirst - box.minimum[axis]);
        ++count;
    }
    return count;
}

}  // namespace

MedianCutPalette medianCut(const std::vector<std::uint8_t>& rgba, int width, int height) {
    MedianCutPalette palette;
    medianCut(rgba, width, height, palette);
    return palette;
}

void medianCut(const std::vector<std::uint8_t>& rgba, int width, int height,
               MedianCutPalette& result) {
    const auto pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::vector<Cell>& cells = result.cells;
    cells.resize(kCells);
    for (int i = 0; i < kCells; ++i) {
        cells[i] = Cell{{static_cast<std::uint8_t>(i >> (2 * kBits)),
                         static_cast<std::uint8_t>((i >> kBits) & ((1 << kBits) - 1)),
                         static_cast<std::uint8_t>(i & ((1 << kBits) - 1))},
                        0,
                        0,
                        nullptr};
    }
    for (std::size_t i = 0; i < pixels; ++i) {
        ++cells[cellOf(&rgba[i * 4])].count;
    }

    Box boxes[kMaxPalette];
    Cell* last = nullptr;
    for (Cell& cell : cells) {
        if (cell.count > 0) {
            (last != nullptr ? last->next : boxes[0].cells) = &cell;
            last = &cell;
            ++boxes[0].cellCount;
        }
    }
    boxes[0].pixelCount = static_cast<long long>(pixels);

    result.colours = {};
    result.size = subdivide(boxes, kMaxPalette);
    // Each entry is the mean of its cells' colours, back on the 8-bit scale.
    for (int i = 0; i < result.size; ++i) {
        const long long n = boxes[i].cellCount;
        if (n == 0) {
            continue;
        }
        long long sum[3] = {0, 0, 0};
        for (Cell* c = boxes[i].cells; c != nullptr; c = c->next) {
            c->paletteIndex = static_cast<std::uint8_t>(i);
            for (int j = 0; j < 3; ++j) {
                sum[j] += c->rgb[j];
            }
        }
        for (int j = 0; j < 3; ++j) {
            result.colours[i][j] = static_cast<std::uint8_t>((sum[j] << kShift) / n);
        }
    }
    result.indices.resize(pixels);
    for (std::size_t i = 0; i < pixels; ++i) {
        result.indices[i] = cells[cellOf(&rgba[i * 4])].paletteIndex;
    }
}

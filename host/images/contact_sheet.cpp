/*
 * Collects labelled thumbnails and lays them out on one white sheet. chooseFrames picks the frame
 * numbers, add shrinks wide frames and stores a cell, and compose gives each cell the same size,
 * taken from the largest thumbnail and label, before pasting. Shrinking happens in add, so wide
 * frames are not held at full size until the sheet is composed.
 */
#include "images/contact_sheet.h"

#include <algorithm>
#include <cmath>

#include "images/bitmap_font.h"

namespace {

constexpr int kMaxThumbnailWidth = 320;  // pixels
constexpr int kColumns = 4;
constexpr int kMargin = 12;   // pixels around and between cells
constexpr int kLabelGap = 6;  // pixels between a thumbnail and its label
constexpr std::uint32_t kSheetColour = 0xFFFFFF, kBorderColour = 0xA0A0A0, kTextColour = 0x303030;

// Labels are drawn at twice the font's size where they fit under the thumbnail.
int labelScale(const std::string& label, int thumbnailWidth) {
    return bitmap_font::textWidth(label, 2) <= thumbnailWidth ? 2 : 1;
}

// The border lies one pixel outside the thumbnail, in the margin and label gap, so it covers none
// of the picture; the + 2 closes the corners.
void drawBorder(Image& sheet, int x, int y, int width, int height) {
    Image line(width + 2, 1, kBorderColour), column(1, height + 2, kBorderColour);
    paste(sheet, line, x - 1, y - 1);
    paste(sheet, line, x - 1, y + height);
    paste(sheet, column, x - 1, y - 1);
    paste(sheet, column, x + width, y - 1);
}

}  // namespace

std::vector<int> ContactSheet::chooseFrames(int frameCount) {
    const int count = std::min(frameCount, kMaxCells);
    std::vector<int> frames;
    for (int i = 0; i < count; ++i) {
        // 130 frames give 16 picks 129 / 15 = 8.6 apart: 0, 9, 17 and on to 129. With 16 frames or
        // fewer, each is picked once. A count of 1 is set apart because the divisor would be 0.
        frames.push_back(count == 1
                             ? 0
                             : static_cast<int>(std::lround(static_cast<double>(i) *
                                                            (frameCount - 1) / (count - 1))));
    }
    return frames;
}

void ContactSheet::add(const Image& frame, const std::string& label) {
    // Rounds up: a 900-pixel width gives 1219 / 320 = 3, about 300 pixels, where plain division
    // would give 2 and leave about 450.
    const int factor = (frame.width + kMaxThumbnailWidth - 1) / kMaxThumbnailWidth;
    cells_.push_back({factor > 1 ? downscale(frame, factor) : frame, label});
}

Image ContactSheet::compose() const {
    int cellWidth = 0, thumbnailHeight = 0, labelHeight = 0;
    for (const Cell& cell : cells_) {
        const int scale = labelScale(cell.label, cell.thumbnail.width);
        cellWidth =
            std::max({cellWidth, cell.thumbnail.width, bitmap_font::textWidth(cell.label, scale)});
        thumbnailHeight = std::max(thumbnailHeight, cell.thumbnail.height);
        labelHeight = std::max(labelHeight, bitmap_font::kGlyphHeight * scale);
    }
    const int cellHeight = thumbnailHeight + kLabelGap + labelHeight;
    const int columns = std::min(kColumns, static_cast<int>(cells_.size()));
    // Rounds up to whole rows: 5 cells in 4 columns give 8 / 4 = 2. At least one cell is needed,
    // since columns is the divisor.
    const int rows = (static_cast<int>(cells_.size()) + columns - 1) / columns;
    Image sheet(columns * cellWidth + (columns + 1) * kMargin,
                rows * cellHeight + (rows + 1) * kMargin, kSheetColour);
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        const Cell& cell = cells_[i];
        const int x = kMargin + static_cast<int>(i) % columns * (cellWidth + kMargin);
        const int y = kMargin + static_cast<int>(i) / columns * (cellHeight + kMargin);
        paste(sheet, cell.thumbnail, x, y);
        drawBorder(sheet, x, y, cell.thumbnail.width, cell.thumbnail.height);
        // Placed below the tallest thumbnail, so the labels of a row line up.
        bitmap_font::drawText(sheet, x, y + thumbnailHeight + kLabelGap, cell.label,
                              labelScale(cell.label, cell.thumbnail.width), kTextColour);
    }
    return sheet;
}

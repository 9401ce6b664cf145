#pragma once

#include <cstdint>
#include <string_view>

#include "images/image.h"

// A 5 x 7 pixel font with just the characters of the contact sheet's labels
// ("frame 12  t=0.375", "t=1e+06"): digits, the letters of "frame" and "t",
// '=', '.', '-', '+' and space. Other characters are drawn as blanks.
namespace bitmap_font {

constexpr int kGlyphWidth = 5, kGlyphHeight = 7;
constexpr int kAdvance = kGlyphWidth + 1;  // one blank column between characters

int textWidth(std::string_view text, int scale);

// Draws text with its top-left corner at (x, y), each font pixel a
// scale x scale square; whatever falls outside the picture is cut off.
void drawText(Image& image, int x, int y, std::string_view text, int scale, std::uint32_t rgb);

}  // namespace bitmap_font

#pragma once

#include <cstdint>
#include <vector>

// The colour of the framebuffer bound for reading, width x height pixels
// from its lower-left corner, as RGBA bytes with the picture's top row first.
// A framebuffer drawn with the upper-left clip origin (drawnTopDown) holds
// the top row at y = 0; any other, at y = height - 1.
std::vector<std::uint8_t> readColourBuffer(int width, int height, bool drawnTopDown = false);

// The same colour as the framebuffer holds it, its row at y = 0 first, each
// pixel blue, green, red, alpha: Mesa keeps its buffers in that order and
// copies them out unconverted, several times faster than as red first. Into
// rows (resized; its memory kept from frame to frame).
void readFramebufferRows(int width, int height, std::vector<std::uint8_t>& rows);

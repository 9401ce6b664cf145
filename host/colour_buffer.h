#pragma once

#include <cstdint>
#include <vector>

// The colour of the framebuffer bound for reading, width x height pixels
// from its lower-left corner, as RGBA bytes with the top row first.
std::vector<std::uint8_t> readColourBuffer(int width, int height);

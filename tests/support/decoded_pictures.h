#pragma once

#include <cstdint>
#include <string>
#include <vector>

// PNG and GIF files decoded with libpng and giflib, for tests and tools that
// compare pictures by their pixels.

// Rows top to bottom, three bytes a pixel.
struct DecodedPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;

    bool operator==(const DecodedPicture&) const = default;
};

// Each frame as shown: its indices through its own palette, or the global
// one (every frame whole and opaque, as our writers make them); each frame's
// delay in hundredths of a second (-1 where it has none); whether the file
// asks to loop.
struct DecodedGif {
    std::vector<DecodedPicture> frames;
    std::vector<int> delays;
    bool loops = false;
};

// False if the file cannot be read or decoded.
bool decodePng(const std::string& path, DecodedPicture& picture);
bool decodeGif(const std::string& path, DecodedGif& gif);

#pragma once

#include <string>

#include "images/image.h"

// Writes the picture as an 8-bit RGB PNG (alpha dropped: frames are opaque).
// Throws std::runtime_error naming the file when it cannot be written.
void writePng(const std::string& path, const Image& image);

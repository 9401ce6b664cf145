/*
 * Copies the framebuffer into packed rows of four bytes a pixel, either as BGRA in OpenGL's row
 * order or as RGBA with the picture's top row first. Both need a current OpenGL context.
 */
#include "render/colour_buffer.h"

#include <GL/gl.h>

#include <cstddef>
#include <cstring>

namespace {

// GL_BGRA (GL_BGRA_EXT in Windows' OpenGL 1.1 header).
constexpr GLenum kBlueGreenRedAlpha = 0x80E1;

}  // namespace

void readFramebufferRows(int width, int height, std::vector<std::uint8_t>& rows) {
    rows.resize(static_cast<std::size_t>(width) * 4 * static_cast<std::size_t>(height));
    // With an alignment of 8, a row of 3 pixels would take 16 bytes, not the 12 allotted.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, kBlueGreenRedAlpha, GL_UNSIGNED_BYTE, rows.data());
}

std::vector<std::uint8_t> readColourBuffer(int width, int height, bool drawnTopDown) {
    const auto rowBytes = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> bottomUp(rowBytes * static_cast<std::size_t>(height));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    if (drawnTopDown) {
        return bottomUp;
    }
    std::vector<std::uint8_t> topDown(bottomUp.size());
    for (int y = 0; y < height; ++y) {
        // OpenGL returns the bottom row first: at height 480, row 0 comes from row 479.
        std::memcpy(&topDown[static_cast<std::size_t>(y) * rowBytes],
                    &bottomUp[static_cast<std::size_t>(height - 1 - y) * rowBytes], rowBytes);
    }
    return topDown;
}

// The offscreen context where OpenGL is answered by the stand-in linked into
// the same program (stub_gl.cpp), as in the WebAssembly build of the digest
// tool: there is no context to make, and nothing to make current. The
// stand-in draws nothing, so the colour buffer reads back as zeros.

#include "render/offscreen_context.h"

OffscreenContext::OffscreenContext(int width, int height) : width_(width), height_(height) {}

OffscreenContext::~OffscreenContext() = default;

void OffscreenContext::makeCurrent() {}

std::vector<std::uint8_t> OffscreenContext::readPixels() const {
    return std::vector<std::uint8_t>(static_cast<std::size_t>(width_) * height_ * 4, 0);
}

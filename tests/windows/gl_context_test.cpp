// The OpenGL context that the tests get under Wine: Mesa's compatibility
// profile through WGL, not Windows' software fallback (OpenGL 1.1), and a
// colour buffer that really holds what is drawn.

#include <windows.h>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "test_gl_context.h"

namespace {

std::string glString(GLenum name) {
    const auto* s = reinterpret_cast<const char*>(glGetString(name));
    return s != nullptr ? s : "";
}

TEST(WindowsGlContext, IsMesasCompatibilityProfile) {
    testGlContext();
    const std::string version = glString(GL_VERSION);
    EXPECT_NE(version.find("Compatibility Profile"), std::string::npos) << version;
    EXPECT_NE(version.find("Mesa"), std::string::npos) << version;
    EXPECT_GE(std::stoi(version), 2) << version;
    std::cout << "[ context  ] " << glString(GL_RENDERER) << ", OpenGL " << version << "\n";
}

TEST(WindowsGlContext, ReadsBackWhatWasDrawn) {
    OffscreenContext& context = testGlContext();
    glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    const std::vector<std::uint8_t> pixels = context.readPixels();
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(context.width() * context.height() * 4));
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        ASSERT_EQ(pixels[i], 51) << "pixel " << i / 4;
        ASSERT_EQ(pixels[i + 1], 102) << "pixel " << i / 4;
        ASSERT_EQ(pixels[i + 2], 153) << "pixel " << i / 4;
        ASSERT_EQ(pixels[i + 3], 255) << "pixel " << i / 4;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace

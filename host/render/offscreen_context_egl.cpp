/*
 * Opens a Mesa display without a window system, then builds a pbuffer and a desktop OpenGL context
 * from one shared config. Each step needs the handle made before it, and the first failure throws.
 * Both read functions take their pixels from whatever context is current on the calling thread, so
 * makeCurrent has to come first on that thread.
 */
#include "render/offscreen_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "render/colour_buffer.h"

namespace {

// eglGetError reports the calling thread's latest EGL call and resets the code, so call this
// before making another EGL call.
[[noreturn]] void fail(const char* step) {
    throw std::runtime_error(std::string("OpenGL context: ") + step + " failed (EGL error 0x" + [] {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%x", eglGetError());
        return std::string(buffer);
    }() + ")");
}

// The function belongs to an EGL extension, so its address is asked for at run time.
EGLDisplay surfacelessDisplay() {
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr) {
        throw std::runtime_error("OpenGL context: eglGetPlatformDisplayEXT is not available");
    }
    return getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
}

}  // namespace

OffscreenContext::OffscreenContext(int width, int height) : width_(width), height_(height) {
    EGLDisplay display = surfacelessDisplay();
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) {
        fail("eglInitialize");
    }
    display_ = display;
    // EGL's default API is OpenGL ES, and eglCreateContext makes a context for the API bound on
    // this thread; without this it would not be desktop OpenGL.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        fail("eglBindAPI");
    }
    // The colour and depth sizes are minimums: a config with more bits may be chosen.
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                       EGL_PBUFFER_BIT,
                                       EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_BIT,
                                       EGL_RED_SIZE,
                                       8,
                                       EGL_GREEN_SIZE,
                                       8,
                                       EGL_BLUE_SIZE,
                                       8,
                                       EGL_ALPHA_SIZE,
                                       8,
                                       EGL_DEPTH_SIZE,
                                       24,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // Finding no match is still a successful call, so the count is checked too.
    if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count == 0) {
        fail("eglChooseConfig");
    }
    const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    surface_ = eglCreatePbufferSurface(display, config, surfaceAttributes);
    if (surface_ == EGL_NO_SURFACE) {
        fail("eglCreatePbufferSurface");
    }
    // The compatibility profile keeps the fixed-function matrices and light model that
    // prepareFrame sets; a core profile has neither.
    const EGLint contextAttributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                        EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
    context_ = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context_ == EGL_NO_CONTEXT) {
        fail("eglCreateContext");
    }
    makeCurrent();
    glViewport(0, 0, width, height);
}

OffscreenContext::~OffscreenContext() {
    // EGL defers destroying a context or surface while it is current, so both are released first.
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context_ != nullptr) {
        eglDestroyContext(display_, context_);
    }
    if (surface_ != nullptr) {
        eglDestroySurface(display_, surface_);
    }
    // The display is left initialised: EGL displays are shared per process.
}

// A context can be current on only one thread at a time: this fails while another thread still
// holds it.
void OffscreenContext::makeCurrent() {
    if (!eglMakeCurrent(display_, surface_, surface_, context_)) {
        fail("eglMakeCurrent");
    }
}

std::vector<std::uint8_t> OffscreenContext::readPixels() const {
    return readColourBuffer(width_, height_);
}

void OffscreenContext::readRows(std::vector<std::uint8_t>& rows) const {
    readFramebufferRows(width_, height_, rows);
}

// The offscreen context on Windows: a WGL pbuffer, as EGL's on Linux. WGL
// offers pbuffers only through an extension, which needs a current context
// first: a hidden window's, used for nothing else. A framebuffer object
// would not do: Mesa rasterises it upside down relative to a pbuffer, and
// some edge and lighting pixels come out otherwise than on Linux.

#include <GL/gl.h>
#include <GL/wglext.h>
#include <windows.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include "render/offscreen_context.h"

#include "render/colour_buffer.h"

namespace {

constexpr char kWindowClass[] = "plugin-host offscreen";

[[noreturn]] void fail(const std::string& step) {
    throw std::runtime_error("OpenGL context: " + step + " failed (Windows error " +
                             std::to_string(GetLastError()) + ")");
}

template <typename Function>
Function load(const char* name) {
    auto function = reinterpret_cast<Function>(reinterpret_cast<void*>(wglGetProcAddress(name)));
    if (function == nullptr) {
        throw std::runtime_error(std::string("OpenGL context: no ") + name);
    }
    return function;
}

// A hidden window with a context current in it, for as long as it lives.
struct StartingContext {
    HWND window = nullptr;
    HDC dc = nullptr;
    HGLRC context = nullptr;

    StartingContext() {
        HINSTANCE instance = GetModuleHandleA(nullptr);
        WNDCLASSA windowClass{};
        windowClass.style = CS_OWNDC;
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = instance;
        windowClass.lpszClassName = kWindowClass;
        if (RegisterClassA(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
            fail("RegisterClass");
        }
        window = CreateWindowA(kWindowClass, "plugin-host", WS_OVERLAPPEDWINDOW, 0, 0, 64, 64,
                               nullptr, nullptr, instance, nullptr);
        if (window == nullptr) {
            fail("CreateWindow");
        }
        dc = GetDC(window);
        PIXELFORMATDESCRIPTOR format{};
        format.nSize = sizeof format;
        format.nVersion = 1;
        format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
        format.iPixelType = PFD_TYPE_RGBA;
        format.cColorBits = 32;
        format.iLayerType = PFD_MAIN_PLANE;
        const int chosen = ChoosePixelFormat(dc, &format);
        if (chosen == 0) {
            // Wine offers none when it found no OpenGL library of the system.
            fail("ChoosePixelFormat (no OpenGL pixel format)");
        }
        if (!SetPixelFormat(dc, chosen, &format)) {
            fail("SetPixelFormat");
        }
        context = wglCreateContext(dc);
        if (context == nullptr || !wglMakeCurrent(dc, context)) {
            fail("wglCreateContext");
        }
    }
    ~StartingContext() {
        if (context != nullptr) {
            wglDeleteContext(context);
        }
        ReleaseDC(window, dc);
        DestroyWindow(window);
    }
};

}  // namespace

OffscreenContext::OffscreenContext(int width, int height) : width_(width), height_(height) {
    StartingContext start;
    const auto choosePixelFormat = load<PFNWGLCHOOSEPIXELFORMATARBPROC>("wglChoosePixelFormatARB");
    const auto createPbuffer = load<PFNWGLCREATEPBUFFERARBPROC>("wglCreatePbufferARB");
    const auto getPbufferDc = load<PFNWGLGETPBUFFERDCARBPROC>("wglGetPbufferDCARB");

    // The formats asked of EGL on Linux.
    const int attributes[] = {WGL_DRAW_TO_PBUFFER_ARB,
                              GL_TRUE,
                              WGL_SUPPORT_OPENGL_ARB,
                              GL_TRUE,
                              WGL_PIXEL_TYPE_ARB,
                              WGL_TYPE_RGBA_ARB,
                              WGL_RED_BITS_ARB,
                              8,
                              WGL_GREEN_BITS_ARB,
                              8,
                              WGL_BLUE_BITS_ARB,
                              8,
                              WGL_ALPHA_BITS_ARB,
                              8,
                              WGL_DEPTH_BITS_ARB,
                              24,
                              0};
    int format = 0;
    UINT count = 0;
    if (!choosePixelFormat(start.dc, attributes, nullptr, 1, &format, &count) || count == 0) {
        fail("wglChoosePixelFormatARB");
    }
    const int pbufferAttributes[] = {0};
    HPBUFFERARB pbuffer = createPbuffer(start.dc, format, width, height, pbufferAttributes);
    if (pbuffer == nullptr) {
        fail("wglCreatePbufferARB");
    }
    pbuffer_ = pbuffer;
    HDC dc = getPbufferDc(pbuffer);
    if (dc == nullptr) {
        fail("wglGetPbufferDCARB");
    }
    surface_ = dc;
    HGLRC context = wglCreateContext(dc);
    if (context == nullptr) {
        fail("wglCreateContext");
    }
    context_ = context;
    makeCurrent();
    glViewport(0, 0, width, height);
}

// The context and its pbuffer stay to the end of the process: releasing
// either, under Wine, makes Mesa put the pbuffer's picture to the X server,
// which refuses it (BadMatch) and ends the process.
OffscreenContext::~OffscreenContext() = default;

void OffscreenContext::makeCurrent() {
    if (!wglMakeCurrent(static_cast<HDC>(surface_), static_cast<HGLRC>(context_))) {
        fail("wglMakeCurrent");
    }
}

std::vector<std::uint8_t> OffscreenContext::readPixels() const {
    const auto rowBytes = static_cast<std::size_t>(width_) * 4;
    std::vector<std::uint8_t> bottomUp(rowBytes * static_cast<std::size_t>(height_));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<std::uint8_t> topDown(bottomUp.size());
    for (int y = 0; y < height_; ++y) {
        std::memcpy(&topDown[static_cast<std::size_t>(y) * rowBytes],
                    &bottomUp[static_cast<std::size_t>(height_ - 1 - y) * rowBytes], rowBytes);
    }
    return topDown;
}

void OffscreenContext::readRows(std::vector<std::uint8_t>& rows) const {
    readFramebufferRows(width_, height_, rows);
}

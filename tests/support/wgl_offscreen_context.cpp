// The test context on Windows: a WGL context on a window that is never shown.
// Its legacy wglCreateContext gives the compatibility profile that the
// plug-in's fixed-function drawing needs.

#include <windows.h>

#include <GL/gl.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include "offscreen_context.h"

namespace {

// Has to be called straight after the failing step, because a further Windows call could overwrite
// the code that GetLastError returns.
[[noreturn]] void fail(const char* step) {
    throw std::runtime_error(std::string("OpenGL context: ") + step + " failed (Windows error " +
                             std::to_string(GetLastError()) + ")");
}

constexpr wchar_t kWindowClass[] = L"zorbel offscreen OpenGL";

// A class name can be registered only once per module, so the static runs the registration on the
// first call and later calls reuse its result, a failure included.
void registerWindowClass() {
    static const bool registered = [] {
        WNDCLASSW windowClass{};
        windowClass.style = CS_OWNDC;  // the context keeps one device context
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kWindowClass;
        return RegisterClassW(&windowClass) != 0;
    }();
    if (!registered) {
        fail("RegisterClass");
    }
}

}  // namespace

OffscreenContext::OffscreenContext(int width, int height) : width_(width), height_(height) {
    registerWindowClass();
    // The wanted size is that of the client area, so the rectangle is grown by the borders and
    // title bar. Its left and top turn negative, hence the subtractions below: borders of 8 around
    // a width of 64 give -8 to 72, a window 80 wide.
    RECT frame{0, 0, width, height};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    HWND window = CreateWindowExW(0, kWindowClass, L"zorbel", WS_OVERLAPPEDWINDOW, 0, 0,
                                  frame.right - frame.left, frame.bottom - frame.top, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    if (window == nullptr) {
        fail("CreateWindow");
    }
    display_ = window;
    HDC deviceContext = GetDC(window);
    if (deviceContext == nullptr) {
        fail("GetDC");
    }
    surface_ = deviceContext;
    PIXELFORMATDESCRIPTOR wanted{};
    wanted.nSize = sizeof wanted;
    wanted.nVersion = 1;
    wanted.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    wanted.iPixelType = PFD_TYPE_RGBA;
    wanted.cColorBits = 32;
    wanted.cAlphaBits = 8;
    wanted.cDepthBits = 24;
    wanted.iLayerType = PFD_MAIN_PLANE;
    // None at all when the system has no OpenGL driver for this architecture.
    const int format = ChoosePixelFormat(deviceContext, &wanted);
    if (format == 0) {
        fail("ChoosePixelFormat");
    }
    // The pixel format must be set before wglCreateContext, which takes it from the device
    // context.
    if (!SetPixelFormat(deviceContext, format, &wanted)) {
        fail("SetPixelFormat");
    }
    context_ = wglCreateContext(deviceContext);
    if (context_ == nullptr) {
        fail("wglCreateContext");
    }
    // glViewport acts on the current context, so this has to come first.
    makeCurrent();
    glViewport(0, 0, width, height);
}

OffscreenContext::~OffscreenContext() {
    // The context is detached before it is deleted, and the device context is released while its
    // window still exists.
    wglMakeCurrent(nullptr, nullptr);
    if (context_ != nullptr) {
        wglDeleteContext(static_cast<HGLRC>(context_));
    }
    ReleaseDC(static_cast<HWND>(display_), static_cast<HDC>(surface_));
    DestroyWindow(static_cast<HWND>(display_));
}

void OffscreenContext::makeCurrent() {
    if (!wglMakeCurrent(static_cast<HDC>(surface_), static_cast<HGLRC>(context_))) {
        fail("wglMakeCurrent");
    }
}

// Returns RGBA, four bytes a pixel, with the top row first. It reads from whichever context is
// current, so this one must be.
std::vector<std::uint8_t> OffscreenContext::readPixels() const {
    const auto rowBytes = static_cast<std::size_t>(width_) * 4;
    std::vector<std::uint8_t> bottomUp(rowBytes * static_cast<std::size_t>(height_));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // The pixel format is double-buffered and nothing here swaps the buffers, so the drawn picture
    // is in the back one.
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<std::uint8_t> topDown(bottomUp.size());
    // OpenGL delivers the bottom row first: at a height of 64, row 0 of the result comes from row
    // 63.
    for (int y = 0; y < height_; ++y) {
        std::memcpy(&topDown[static_cast<std::size_t>(y) * rowBytes],
                    &bottomUp[static_cast<std::size_t>(height_ - 1 - y) * rowBytes], rowBytes);
    }
    return topDown;
}

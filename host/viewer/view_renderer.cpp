#define GL_GLEXT_PROTOTYPES
#include "viewer/view_renderer.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <stdexcept>
#include <string>

#include "render/colour_buffer.h"
#include "render/gl_frame.h"

namespace {

// glClipControl, which the view draws with, came with OpenGL 4.5.
constexpr int kClipControlVersion = 45;

// Keeps the window's drawing state away from the plug-in's: what is bound
// or set while the view is drawn is put back afterwards.
struct SavedBindings {
    GLint framebuffer = 0;
    SavedBindings() { glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer); }
    ~SavedBindings() { glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer)); }
    // A copy would bind the saved framebuffer a second time, when it went out of scope.
    SavedBindings(const SavedBindings&) = delete;
    SavedBindings& operator=(const SavedBindings&) = delete;
};

// Compares exactly, against a default-made orbit: the slightest turn or zoom counts as another
// view and is drawn from the list.
bool isHostsView(const Camera::Orbit& orbit) {
    const Camera::Orbit host;
    return orbit.yawDegrees == host.yawDegrees && orbit.tiltDegrees == host.tiltDegrees &&
           orbit.zoom == host.zoom;
}

}  // namespace

ViewRenderer::ViewRenderer(int width, int height)
    : width_(width),
      height_(height),
      supersampling_(supersamplingFor(width, height)),
      livePicture_(width, height),
      picture_(width, height) {
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    if (major * 10 + minor < kClipControlVersion) {
        throw std::runtime_error("the window's OpenGL context has version " +
                                 std::to_string(major) + "." + std::to_string(minor) +
                                 "; the 3-D view needs 4.5");
    }
    const GLsizei w = width * supersampling_, h = height * supersampling_;
    const SavedBindings saved;
    glGenRenderbuffers(1, &colour_);
    glBindRenderbuffer(GL_RENDERBUFFER, colour_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        throw std::runtime_error("the 3-D view's framebuffer cannot be made");
    }

    glPushAttrib(GL_TEXTURE_BIT);
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glPopAttrib();

    record_ = glGenLists(1);
}

ViewRenderer::~ViewRenderer() {
    glDeleteLists(record_, 1);
    glDeleteTextures(1, &texture_);
    glDeleteFramebuffers(1, &framebuffer_);
    glDeleteRenderbuffers(1, &depth_);
    glDeleteRenderbuffers(1, &colour_);
}

void ViewRenderer::render(const Camera::Orbit& orbit, const std::function<void()>& draw) {
    const SavedBindings saved;
    drawPass(Camera::Orbit{}, [&] {
        glNewList(record_, GL_COMPILE_AND_EXECUTE);
        draw();
        glEndList();
    });
    recorded_ = true;
    liveUnread_ = true;
    show(orbit);
}

void ViewRenderer::replay(const Camera::Orbit& orbit) {
    // Before the first render() the list is empty, so the texture is left as it is.
    if (recorded_) {
        show(orbit);
    }
}

const Image& ViewRenderer::picture() {
    settle();
    return showingLive_ ? livePicture_ : picture_;
}

unsigned ViewRenderer::texture() {
    settle();
    return texture_;
}

void ViewRenderer::show(const Camera::Orbit& orbit) {
    showingLive_ = isHostsView(orbit);
    if (showingLive_) {
        // Read and shown only when asked for: a script's steps come faster
        // than the window is painted.
        textureUnset_ = true;
        return;
    }
    // The replay draws over the live frame: it is read first.
    readLivePicture();
    const SavedBindings saved;
    drawPass(orbit, [this] { glCallList(record_); });
    readPass(picture_);
    upload(picture_);
}

void ViewRenderer::settle() {
    if (showingLive_ && textureUnset_) {
        readLivePicture();
        upload(livePicture_);
    }
}

void ViewRenderer::readLivePicture() {
    if (liveUnread_) {
        const SavedBindings saved;
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        readPass(livePicture_);
        liveUnread_ = false;
    }
}

void ViewRenderer::upload(const Image& picture) {
    glPushAttrib(GL_TEXTURE_BIT);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE,
                    picture.rgba.data());
    glPopClientAttrib();
    glPopAttrib();
    textureUnset_ = false;
}

void ViewRenderer::drawPass(const Camera::Orbit& orbit, const std::function<void()>& draw) {
    const int w = width_ * supersampling_, h = height_ * supersampling_;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    // plugin-host draws into a window system's buffer, which Mesa fills with
    // the y axis turned over; that decides the pixels on the edges of the
    // triangles. The upper-left clip origin turns a framebuffer object's y
    // axis over the same way, so the same frame gives the same pixels, and
    // leaves the picture's top row at y = 0.
    glClipControl(GL_UPPER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
    prepareFrame(Camera::framingScene(width_, height_, orbit), w, h);
    draw();
    glClipControl(GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
}

void ViewRenderer::readPass(Image& into) {
    const int w = width_ * supersampling_, h = height_ * supersampling_;
    readFramebufferRows(w, h, rows_);
    downscale(PixelRows{rows_.data(), static_cast<std::ptrdiff_t>(w) * 4, w, h, true},
              supersampling_, into);
}

#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "images/image.h"
#include "render/camera.h"

// The 3-D view, drawn in the window's OpenGL context into a framebuffer
// object of its own, supersampled and set up exactly as plugin-host draws a
// frame, so the same frame gives the same picture. The picture is kept as an
// image (for shots and recordings) and as a texture (for the window).
//
// The plug-in draws each frame once, live, from the host's view, and that
// picture is kept: whenever the view is the host's, it is what is shown and
// shot, so it equals plugin-host's frame. Its OpenGL calls are also recorded
// (a display list, compiled and executed); any other view replays that
// record. The plug-in is not called again, so nothing of its state moves on
// when the view is orbited, zoomed or repainted. A replay is rasterised a
// little differently from the live drawing (a level apart on some edge
// pixels), which is why the host's view never comes from it.
class ViewRenderer {
  public:
    // The context must be current; throws std::runtime_error if the
    // framebuffer cannot be made.
    ViewRenderer(int width, int height);
    ~ViewRenderer();
    ViewRenderer(const ViewRenderer&) = delete;
    ViewRenderer& operator=(const ViewRenderer&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    // The last frame from the view asked for, and the texture showing it.
    // Both are read back from the framebuffer when first asked for after a
    // frame, so frames that are neither shown nor kept cost no read-back.
    const Image& picture();
    unsigned texture();

    // A new frame: the plug-in draws it, and it is recorded; the picture is
    // then the frame seen from orbit.
    void render(const Camera::Orbit& orbit, const std::function<void()>& draw);
    // The last frame again, seen from orbit, without the plug-in.
    void replay(const Camera::Orbit& orbit);

  private:
    // Into the framebuffer object, which stays bound: the caller restores
    // the window's binding.
    void drawPass(const Camera::Orbit& orbit, const std::function<void()>& draw);
    // The bound framebuffer's picture, downscaled into into.
    void readPass(Image& into);
    void show(const Camera::Orbit& orbit);
    void settle();
    void readLivePicture();
    void upload(const Image& picture);

    int width_;
    int height_;
    int supersampling_;
    unsigned framebuffer_ = 0;
    unsigned colour_ = 0;
    unsigned depth_ = 0;
    unsigned texture_ = 0;
    unsigned record_ = 0;  // the display list of the last frame
    bool recorded_ = false;
    bool liveUnread_ = false;         // the framebuffer holds a live frame not yet in livePicture_
    bool showingLive_ = true;         // the view is the host's: the live picture is what is shown
    bool textureUnset_ = false;       // the texture does not yet show the live picture
    std::vector<std::uint8_t> rows_;  // the framebuffer as read
    Image livePicture_;               // the last frame as the plug-in drew it, from the host's view
    Image picture_;                   // the last frame from another view
};

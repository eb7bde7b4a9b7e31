#pragma once
// Keeping the last presented frame so the next one repaints only what
// changed. Where the window system can copy a rectangle of the back buffer to
// the window (GLX_MESA_copy_sub_buffer on X11), a frame is presented by
// copying only what it repainted, and the back buffer keeps the whole frame.
// Elsewhere frames are drawn into an off-screen framebuffer that keeps it,
// copied whole to the back buffer and swapped: the rasterising is saved, the
// window system still gets whole frames.
#include <memory>
#include <vector>

#include "platform/frame_damage.hpp"

struct SDL_Window;

namespace fernlark {

class PartialPresenter {
public:
    // nullptr when the window system offers no way to present a part.
    static std::unique_ptr<PartialPresenter> create(SDL_Window* window);
    virtual ~PartialPresenter() = default;
    // Copies `rects` (framebuffer pixels, rows from the top) of the back
    // buffer to the window, whose drawable is `fb_height` rows high.
    virtual void present(const std::vector<PixelRect>& rects, int fb_height) = 0;
};

// A framebuffer object of the window's size holding the last frame.
class OffscreenFrame {
public:
    // nullptr when the context has no framebuffer objects.
    static std::unique_ptr<OffscreenFrame> create();
    ~OffscreenFrame();
    OffscreenFrame(const OffscreenFrame&) = delete;
    OffscreenFrame& operator=(const OffscreenFrame&) = delete;
    // Whether it holds a frame of this size.
    bool holds(int width, int height) const { return framebuffer_ && width == width_ && height == height_; }
    // Directs drawing and reading into it, made anew when the size changed.
    // False when it cannot be made (drawing stays with the window).
    bool bind(int width, int height);
    // Copies it whole to the window's back buffer and directs drawing there.
    void copy_to_window();

private:
    struct Gl;
    OffscreenFrame() = default;
    std::unique_ptr<Gl> gl_;
    unsigned framebuffer_ = 0;
    unsigned colour_ = 0;
    int width_ = 0, height_ = 0;
};

}  // namespace fernlark

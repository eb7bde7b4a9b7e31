#pragma once
// Puts parts of the back buffer on screen. Where the window system can copy
// a rectangle of the back buffer to the window (GLX_MESA_copy_sub_buffer on
// X11), a frame is presented by copying only what it repainted, and the back
// buffer keeps the whole last frame for the next one to build on. Elsewhere
// there is no such presenter and every frame is drawn whole and swapped.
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

}  // namespace fernlark

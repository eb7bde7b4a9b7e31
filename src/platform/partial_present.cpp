#include "platform/partial_present.hpp"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstring>
#include <string_view>

namespace fernlark {
namespace {

#if defined(SDL_VIDEO_DRIVER_X11)

// glXCopySubBufferMESA: copies a rectangle of the back buffer to the window
// and leaves the back buffer as it was.
class GlxCopySubBuffer final : public PartialPresenter {
public:
    using CopyFn = void (*)(Display*, ::Window, int, int, int, int);
    GlxCopySubBuffer(Display* display, ::Window window, CopyFn copy) : display_(display), window_(window), copy_(copy) {}

    void present(const std::vector<PixelRect>& rects, int fb_height) override {
        for (const PixelRect& r : rects) {
            if (!r.empty()) copy_(display_, window_, r.x0, fb_height - r.y1, r.x1 - r.x0, r.y1 - r.y0);
        }
    }

private:
    Display* display_;
    ::Window window_;
    CopyFn copy_;
};

bool has_extension(std::string_view list, std::string_view name) {
    std::size_t at = 0;
    while ((at = list.find(name, at)) != std::string_view::npos) {
        const std::size_t end = at + name.size();
        if ((at == 0 || list[at - 1] == ' ') && (end == list.size() || list[end] == ' ')) return true;
        at = end;
    }
    return false;
}

#endif

}  // namespace

std::unique_ptr<PartialPresenter> PartialPresenter::create(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    // SDL loads libGL itself: ask it for the GLX entry points.
    using QueryFn = const char* (*)(Display*, int);
    const auto query = reinterpret_cast<QueryFn>(SDL_GL_GetProcAddress("glXQueryExtensionsString"));
    const auto copy = reinterpret_cast<GlxCopySubBuffer::CopyFn>(SDL_GL_GetProcAddress("glXCopySubBufferMESA"));
    if (query == nullptr || copy == nullptr) return nullptr;
    Display* display = info.info.x11.display;
    const char* extensions = query(display, DefaultScreen(display));
    if (extensions == nullptr || !has_extension(extensions, "GLX_MESA_copy_sub_buffer")) return nullptr;
    return std::make_unique<GlxCopySubBuffer>(display, info.info.x11.window, copy);
#else
    (void)window;
    return nullptr;
#endif
}

}  // namespace fernlark

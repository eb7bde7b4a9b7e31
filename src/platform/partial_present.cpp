/*
 * Provides two ways to keep a finished frame so that the next one can be drawn in part. One copies
 * rectangles from the back buffer to an X11 window through a GLX extension; the other draws into a
 * renderbuffer and blits it whole to the window's back buffer. Both factories look up their entry
 * points through SDL at run time and return null when something is missing, so the caller can fall
 * back. The OpenGL context must be current for the off-screen calls, its destructor included.
 * There, each frame goes through bind, drawing and then copy_to_window, which leaves the window as
 * the target.
 */
#include "platform/partial_present.hpp"

#include <SDL.h>
#include <SDL_opengl.h>
#include <SDL_syswm.h>

#include <cstring>
#include <string_view>
#include <type_traits>

namespace fernlark {
namespace {

#if defined(SDL_VIDEO_DRIVER_X11)

// glXCopySubBufferMESA: copies a rectangle of the back buffer to the window
// and leaves the back buffer as it was.
class GlxCopySubBuffer final : public PartialPresenter {
public:
    using CopyFn = void (*)(Display*, ::Window, int, int, int, int);
    // The display and window are borrowed from SDL and must outlive this object.
    GlxCopySubBuffer(Display* display, ::Window window, CopyFn copy) : display_(display), window_(window), copy_(copy) {}

    void present(const std::vector<PixelRect>& rects, int fb_height) override {
        for (const PixelRect& r : rects) {
            // GLX counts rows from the bottom, so the lower edge y1 becomes the origin: with
            // fb_height 600, rows 10 to 30 turn into y = 570 and height 20.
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
        // Only a whole word counts. A plain substring search would also accept a longer extension
        // name that merely contains this one.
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
    // SDL needs the version filled in before the call, to know which layout of the struct the
    // caller was built with.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    // SDL loads libGL itself: ask it for the GLX entry points.
    using QueryFn = const char* (*)(Display*, int);
    const auto query = reinterpret_cast<QueryFn>(SDL_GL_GetProcAddress("glXQueryExtensionsString"));
    const auto copy = reinterpret_cast<GlxCopySubBuffer::CopyFn>(SDL_GL_GetProcAddress("glXCopySubBufferMESA"));
    if (query == nullptr || copy == nullptr) return nullptr;
    Display* display = info.info.x11.display;
    const char* extensions = query(display, DefaultScreen(display));
    // A non-null entry point proves nothing under GLX, which may return one for functions the
    // driver lacks; the extension list decides.
    if (extensions == nullptr || !has_extension(extensions, "GLX_MESA_copy_sub_buffer")) return nullptr;
    return std::make_unique<GlxCopySubBuffer>(display, info.info.x11.window, copy);
#else
    (void)window;
    return nullptr;
#endif
}

// Framebuffer object functions, fetched at run time instead of linked. Once create has succeeded
// none of them is null, so the methods call them unchecked.
struct OffscreenFrame::Gl {
    PFNGLGENFRAMEBUFFERSPROC gen_framebuffers;
    PFNGLDELETEFRAMEBUFFERSPROC delete_framebuffers;
    PFNGLBINDFRAMEBUFFERPROC bind_framebuffer;
    PFNGLGENRENDERBUFFERSPROC gen_renderbuffers;
    PFNGLDELETERENDERBUFFERSPROC delete_renderbuffers;
    PFNGLBINDRENDERBUFFERPROC bind_renderbuffer;
    PFNGLRENDERBUFFERSTORAGEPROC renderbuffer_storage;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebuffer_renderbuffer;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC check_status;
    PFNGLBLITFRAMEBUFFERPROC blit;
};

std::unique_ptr<OffscreenFrame> OffscreenFrame::create() {
    auto gl = std::make_unique<Gl>();
    const auto load = [](auto& fn, const char* name) {
        // The cast takes its type from the member passed in, so each pointer gets its own
        // signature.
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(SDL_GL_GetProcAddress(name));
        return fn != nullptr;
    };
    const bool ok = load(gl->gen_framebuffers, "glGenFramebuffers") && load(gl->delete_framebuffers, "glDeleteFramebuffers") &&
                    load(gl->bind_framebuffer, "glBindFramebuffer") && load(gl->gen_renderbuffers, "glGenRenderbuffers") &&
                    load(gl->delete_renderbuffers, "glDeleteRenderbuffers") &&
                    load(gl->bind_renderbuffer, "glBindRenderbuffer") &&
                    load(gl->renderbuffer_storage, "glRenderbufferStorage") &&
                    load(gl->framebuffer_renderbuffer, "glFramebufferRenderbuffer") &&
                    load(gl->check_status, "glCheckFramebufferStatus") && load(gl->blit, "glBlitFramebuffer");
    if (!ok) return nullptr;
    std::unique_ptr<OffscreenFrame> frame(new OffscreenFrame());
    frame->gl_ = std::move(gl);
    return frame;
}

OffscreenFrame::~OffscreenFrame() {
    if (framebuffer_) gl_->delete_framebuffers(1, &framebuffer_);
    if (colour_) gl_->delete_renderbuffers(1, &colour_);
}

bool OffscreenFrame::bind(int width, int height) {
    const Gl& gl = *gl_;
    // Same size: the storage and the pixels of the last frame stay, which is what a partial
    // repaint builds on.
    if (holds(width, height)) {
        gl.bind_framebuffer(GL_FRAMEBUFFER, framebuffer_);
        return true;
    }
    if (!framebuffer_) gl.gen_framebuffers(1, &framebuffer_);
    if (!colour_) gl.gen_renderbuffers(1, &colour_);
    gl.bind_renderbuffer(GL_RENDERBUFFER, colour_);
    // New storage has undefined contents, so the first frame after a size change must be painted
    // whole. Callers have to ask holds() before bind, because afterwards it is true for the new
    // size as well.
    gl.renderbuffer_storage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    gl.bind_framebuffer(GL_FRAMEBUFFER, framebuffer_);
    gl.framebuffer_renderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
    width_ = width;
    height_ = height;
    if (gl.check_status(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        gl.bind_framebuffer(GL_FRAMEBUFFER, 0);
        // With the size cleared, holds() won't match the window's size and a later bind tries
        // again. The object names are kept for reuse or for the destructor.
        width_ = height_ = 0;
        return false;
    }
    return true;
}

void OffscreenFrame::copy_to_window() {
    const Gl& gl = *gl_;
    gl.bind_framebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    gl.bind_framebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Source and target have the same size, so no pixel is scaled. A blit obeys the scissor test,
    // which must be off here or only part of the frame arrives.
    gl.blit(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // GL_FRAMEBUFFER sets both the read and the draw target, undoing the split made above.
    gl.bind_framebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace fernlark

#include "platform/sdl_window.hpp"

#include <SDL.h>
#include <SDL_opengl.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>
#include <langinfo.h>
#include <malloc.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string_view>

#include "common/unicode.hpp"
#include "platform/display_scale.hpp"
#include "platform/frame_damage.hpp"
#include "platform/partial_present.hpp"

namespace fernlark {
namespace {

// The shortcut a key press stands for: digits by their place on the
// keyboard, letters by what they type.
std::optional<Shortcut> shortcut_of(const SDL_KeyboardEvent& key) {
    if (key.repeat) return std::nullopt;
    const Uint16 mod = key.keysym.mod;
    const bool ctrl = (mod & KMOD_CTRL) != 0;
    const bool others = (mod & (KMOD_ALT | KMOD_GUI | KMOD_SHIFT)) != 0;
    if (others) return std::nullopt;
    if (!ctrl) {
        if (key.keysym.sym == SDLK_SPACE) return Shortcut::StartPause;
        return std::nullopt;
    }
    switch (key.keysym.scancode) {
        case SDL_SCANCODE_1: case SDL_SCANCODE_KP_1: return Shortcut::ShowTimer;
        case SDL_SCANCODE_2: case SDL_SCANCODE_KP_2: return Shortcut::ShowStatistics;
        case SDL_SCANCODE_3: case SDL_SCANCODE_KP_3: return Shortcut::ShowSettings;
        default: break;
    }
    if (key.keysym.sym == SDLK_z) return Shortcut::Undo;
    if (key.keysym.sym == SDLK_q) return Shortcut::Quit;
    return std::nullopt;
}

std::atomic<Uint32> g_wake_event{0};  // an SDL event type; written once at open

}  // namespace

struct SdlWindow::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    bool imgui_sdl = false;
    bool imgui_gl = false;
    std::unique_ptr<ImFontAtlas> atlas;
    // What changed since the frame on screen, and how to put only that there.
    FrameDamage damage;
    std::unique_ptr<PartialPresenter> presenter;
    std::unique_ptr<OffscreenFrame> offscreen;  // where there is no presenter
    int fb_width = 0, fb_height = 0;
    FrameCounts counts;
    // The pointer shape the toolkit asked for last, and SDL's cursors by shape.
    ImGuiMouseCursor cursor_shown = ImGuiMouseCursor_Arrow;
    std::array<SDL_Cursor*, ImGuiMouseCursor_COUNT> cursors{};
    // The backend's clipboard reader, and the marked copy handed on.
    const char* (*backend_clipboard)(void*) = nullptr;
    void* backend_clipboard_data = nullptr;
    std::string clipboard;
    // Key releases held back for a frame (see wait_events).
    std::vector<SDL_Event> held_releases;
    bool fonts_uploaded = false;  // the renderer has made its font texture
    float scale = 1.0f;

    ~Impl() {
        for (SDL_Cursor* cursor : cursors) {
            if (cursor) SDL_FreeCursor(cursor);
        }
        if (imgui_gl) ImGui_ImplOpenGL3_Shutdown();
        if (imgui_sdl) ImGui_ImplSDL2_Shutdown();
        if (ImGui::GetCurrentContext()) ImGui::DestroyContext();
        atlas.reset();  // shared with the context, so freed after it
        if (gl) SDL_GL_DeleteContext(gl);
        if (window) SDL_DestroyWindow(window);
        // Only what the window started: the chime worker may still own the
        // audio device, and workers end with the process, never joined.
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
};

void prepare_window_process(const WindowOptions& options) {
    // The title is UTF-8, and X11 writes it as the C library's character set
    // says: with LANG and LC_* unset that is "C", which reads it as Latin-1.
    // Character types only are taken from a UTF-8 locale then.
    const char* ctype = std::setlocale(LC_CTYPE, "");
    if (ctype == nullptr || std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
    // Mesa's software rasteriser hands each frame to helper threads; a frame
    // here repaints a few thousand pixels, which the GUI thread rasterises
    // itself for less than the hand-over costs.
    setenv("LP_NUM_THREADS", "0", 0);
    // The class lets docks match the window with its desktop entry.
    setenv("SDL_VIDEO_X11_WMCLASS", options.app_id.c_str(), 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", options.app_id.c_str(), 0);
}

std::unique_ptr<SdlWindow> SdlWindow::open(const WindowOptions& options, std::string& error) {
    // A timer that stays open all day must not keep the screen awake.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // A desktop window or nothing: never fall back to a console or an
    // off-screen driver, and do not probe a display server that is not
    // there (SDL_VIDEODRIVER still overrides this).
    const auto set = [](const char* name) { const char* v = std::getenv(name); return v != nullptr && *v != '\0'; };
    if (!set("SDL_VIDEODRIVER")) {
        std::string drivers;
        if (set("DISPLAY")) drivers = "x11";
        if (set("WAYLAND_DISPLAY")) drivers += drivers.empty() ? "wayland" : ",wayland";
        if (drivers.empty()) {
            error = "no display: neither DISPLAY nor WAYLAND_DISPLAY is set";
            return nullptr;
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
    // The name shown for the program (sound mixers and the like).
    SDL_SetHint("SDL_APP_NAME", options.title.c_str());

    std::unique_ptr<SdlWindow> self(new SdlWindow());
    self->impl_ = std::make_unique<Impl>();
    Impl& impl = *self->impl_;

    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    g_wake_event = SDL_RegisterEvents(1);

    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);

    if (options.scale) {
        impl.scale = *options.scale;
    } else {
        float dpi = 0.0f;
        ScaleSources sources;
        if (SDL_GetDisplayDPI(0, &dpi, nullptr, nullptr) == 0) sources.display_dpi = dpi;
        impl.scale = static_cast<float>(choose_scale(sources));
    }
    const double scale = impl.scale;

    // The height comes from the environment unchecked; keep it something a
    // window system accepts.
    double height = options.height;
    if (!std::isfinite(height)) height = 760.0;
    height = std::clamp(height, static_cast<double>(options.min_height), 16384.0 / scale);

    impl.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                   static_cast<int>(std::lround(options.width * scale)),
                                   static_cast<int>(std::lround(height * scale)),
                                   SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
    if (impl.window == nullptr) {
        error = SDL_GetError();
        return nullptr;
    }
    SDL_SetWindowMinimumSize(impl.window, static_cast<int>(std::lround(options.min_width * scale)),
                             static_cast<int>(std::lround(options.min_height * scale)));
    if (options.icon_rgba != nullptr && options.icon_size > 0) {
        SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(options.icon_rgba), options.icon_size,
                                                               options.icon_size, 32, options.icon_size * 4,
                                                               SDL_PIXELFORMAT_RGBA32);
        if (icon) {
            SDL_SetWindowIcon(impl.window, icon);
            SDL_FreeSurface(icon);
        }
    }

    impl.gl = SDL_GL_CreateContext(impl.window);
    if (impl.gl == nullptr) {
        error = SDL_GetError();
        return nullptr;
    }
    SDL_GL_MakeCurrent(impl.window, impl.gl);
    SDL_GL_SetSwapInterval(0);  // frames are rare; never spin on vsync
    // Only what changed is repainted; FERNLARK_FULL_REDRAW=1 draws every
    // frame whole (a baseline for measurements).
    const char* full = std::getenv("FERNLARK_FULL_REDRAW");
    const PresentMode mode = full != nullptr && std::string_view(full) == "1" ? PresentMode::Whole : options.present;
    if (mode == PresentMode::Auto) impl.presenter = PartialPresenter::create(impl.window);
    if (mode != PresentMode::Whole && !impl.presenter) impl.offscreen = OffscreenFrame::create();

    return self;
}

bool SdlWindow::start_gui(std::unique_ptr<ImFontAtlas> atlas, std::string& error) {
    Impl& impl = *impl_;
    impl.atlas = std::move(atlas);
    IMGUI_CHECKVERSION();
    ImGui::CreateContext(impl.atlas.get());
    ImGui::GetIO().IniFilename = nullptr;  // nothing of the toolkit is persisted
    ImGui::GetIO().LogFilename = nullptr;
    // The backend sets the pointer shape on every frame, which costs the X
    // server a wake-up each time; update_cursor() does it on change only.
    ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
    // The keyboard moves the focus; the pages handle Tab themselves.
    ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    impl.imgui_sdl = ImGui_ImplSDL2_InitForOpenGL(impl.window, impl.gl);
    impl.imgui_gl = ImGui_ImplOpenGL3_Init("#version 130");
    if (!impl.imgui_sdl || !impl.imgui_gl) {
        error = "could not initialise the OpenGL renderer";
        return false;
    }
    ImGuiIO& io = ImGui::GetIO();
    impl.backend_clipboard = io.GetClipboardTextFn;
    impl.backend_clipboard_data = io.ClipboardUserData;
    io.GetClipboardTextFn = &SdlWindow::clipboard_text;
    io.ClipboardUserData = this;
    return true;
}

SdlWindow::~SdlWindow() = default;

void SdlWindow::post_wake() {
    const Uint32 type = g_wake_event.load();
    if (type == 0 || type == static_cast<Uint32>(-1)) return;
    SDL_Event event{};
    event.type = type;
    SDL_PushEvent(&event);
}

WindowEvents SdlWindow::wait_events(std::optional<double> timeout_seconds) {
    WindowEvents out;
    Impl& impl = *impl_;
    // The toolkit reads keys as held or not at each frame: a press and its
    // release between two frames would go unseen. The release of a key
    // pressed in the same batch waits for the next one, after a frame.
    if (!impl.held_releases.empty()) {
        for (SDL_Event& release : impl.held_releases) ImGui_ImplSDL2_ProcessEvent(&release);
        impl.held_releases.clear();
        out.input = true;
        timeout_seconds = 0.0;
    }
    std::vector<SDL_Scancode> pressed;
    SDL_Event event;
    // SDL counts whole milliseconds from a truncated start: round up and add
    // one so the wait is never short. An hour at most, so a clock that jumps
    // (a suspend, a change of time) is caught up with within the hour.
    constexpr double kLongestWaitMs = 3'600'000.0;
    const double wanted_ms = timeout_seconds ? std::ceil(*timeout_seconds * 1000.0) + 1.0 : kLongestWaitMs;
    const int timeout_ms =
        timeout_seconds && *timeout_seconds <= 0.0 ? 0 : static_cast<int>(std::clamp(wanted_ms, 1.0, kLongestWaitMs));
    bool got = timeout_ms > 0 ? SDL_WaitEventTimeout(&event, timeout_ms) != 0 : SDL_PollEvent(&event) != 0;
    while (got) {
        if (event.type == SDL_KEYDOWN) pressed.push_back(event.key.keysym.scancode);
        if (event.type == SDL_KEYUP &&
            std::find(pressed.begin(), pressed.end(), event.key.keysym.scancode) != pressed.end()) {
            impl.held_releases.push_back(event);
            out.input = true;
            got = SDL_PollEvent(&event) != 0;
            continue;
        }
        if (event.type == SDL_TEXTINPUT) {
            // Shorter or as long: the marked text fits where it was.
            const std::string marked = mark_beyond_bmp(event.text.text);
            std::memcpy(event.text.text, marked.c_str(), marked.size() + 1);
        }
        if (event.type == SDL_KEYDOWN) {
            if (auto shortcut = shortcut_of(event.key)) out.shortcuts.push_back(*shortcut);
        }
        ImGui_ImplSDL2_ProcessEvent(&event);
        const Uint32 wake = g_wake_event.load();
        if (event.type == wake) {
            out.woken = true;
        } else {
            switch (event.type) {
                case SDL_QUIT:
                    // A window close arrives as WINDOWEVENT_CLOSE then QUIT; a QUIT
                    // alone comes from a signal.
                    if (!out.close_requested) out.quit_requested = true;
                    break;
                case SDL_WINDOWEVENT:
                    switch (event.window.event) {
                        case SDL_WINDOWEVENT_CLOSE: out.close_requested = true; break;
                        case SDL_WINDOWEVENT_EXPOSED:
                        case SDL_WINDOWEVENT_SHOWN:
                        case SDL_WINDOWEVENT_RESIZED:
                        case SDL_WINDOWEVENT_SIZE_CHANGED:
                        case SDL_WINDOWEVENT_RESTORED:
                        case SDL_WINDOWEVENT_MAXIMIZED: out.needs_present = true; break;
                        default: out.input = true; break;  // focus, enter, leave
                    }
                    break;
                case SDL_MOUSEMOTION:
                case SDL_MOUSEBUTTONDOWN:
                case SDL_MOUSEBUTTONUP:
                case SDL_MOUSEWHEEL:
                case SDL_KEYDOWN:
                case SDL_KEYUP:
                case SDL_TEXTINPUT:
                case SDL_TEXTEDITING: out.input = true; break;
                default: break;
            }
        }
        got = SDL_PollEvent(&event) != 0;
    }
    return out;
}

void SdlWindow::rebuild_fonts(const std::function<void(ImFontAtlas&)>& build) {
    // Before the first frame the renderer has no texture yet: it uploads the
    // new pixels with its first frame.
    if (!impl_->fonts_uploaded) {
        build(*ImGui::GetIO().Fonts);
        return;
    }
    ImGui_ImplOpenGL3_DestroyFontsTexture();
    build(*ImGui::GetIO().Fonts);
    ImGui_ImplOpenGL3_CreateFontsTexture();
    release_font_pixels();
}

const char* SdlWindow::clipboard_text(void* self) {
    Impl& impl = *static_cast<SdlWindow*>(self)->impl_;
    const char* text = impl.backend_clipboard ? impl.backend_clipboard(impl.backend_clipboard_data) : nullptr;
    impl.clipboard = mark_beyond_bmp(text ? text : "");
    return impl.clipboard.c_str();
}

void SdlWindow::begin_frame() {
    ImGui_ImplOpenGL3_NewFrame();
    // The renderer's first NewFrame uploaded the atlas: the CPU copy goes
    // before the first frame draws (the atlas is locked while it does).
    if (ImGui::GetIO().Fonts->TexPixelsRGBA32 != nullptr) release_font_pixels();
    impl_->fonts_uploaded = true;
    ImGui_ImplSDL2_NewFrame();
    // The backend caches the global mouse position; read the real one while
    // the pointer is over the window so hover works under synthetic input.
    if (SDL_GetMouseFocus() == impl_->window) {
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        ImGui::GetIO().MousePos = ImVec2(static_cast<float>(x), static_cast<float>(y));
    }
    // The pages lay out in unscaled units; the renderer scales them up.
    if (impl_->scale != 1.0f) {
        ImGuiIO& scaled = ImGui::GetIO();
        const float s = impl_->scale;
        scaled.DisplaySize = ImVec2(scaled.DisplaySize.x / s, scaled.DisplaySize.y / s);
        scaled.DisplayFramebufferScale = ImVec2(scaled.DisplayFramebufferScale.x * s, scaled.DisplayFramebufferScale.y * s);
        if (ImGui::IsMousePosValid(&scaled.MousePos)) scaled.MousePos = ImVec2(scaled.MousePos.x / s, scaled.MousePos.y / s);
    }
    // Enter chooses in a drop-down list as Space does (the toolkit keeps
    // Enter for text input).
    ImGuiIO& io = ImGui::GetIO();
    if (io.KeysDown[SDL_SCANCODE_RETURN] || io.KeysDown[SDL_SCANCODE_KP_ENTER]) io.NavInputs[ImGuiNavInput_Activate] = 1.0f;
    ImGui::NewFrame();
}

void SdlWindow::update_cursor() {
    Impl& impl = *impl_;
    const ImGuiMouseCursor wanted = ImGui::GetMouseCursor();
    if (wanted == impl.cursor_shown) return;
    impl.cursor_shown = wanted;
    if (wanted < 0 || wanted >= ImGuiMouseCursor_COUNT) {
        SDL_ShowCursor(SDL_FALSE);
        return;
    }
    static constexpr SDL_SystemCursor kShapes[ImGuiMouseCursor_COUNT] = {
        SDL_SYSTEM_CURSOR_ARROW,    SDL_SYSTEM_CURSOR_IBEAM,    SDL_SYSTEM_CURSOR_SIZEALL,
        SDL_SYSTEM_CURSOR_SIZENS,   SDL_SYSTEM_CURSOR_SIZEWE,   SDL_SYSTEM_CURSOR_SIZENESW,
        SDL_SYSTEM_CURSOR_SIZENWSE, SDL_SYSTEM_CURSOR_HAND,     SDL_SYSTEM_CURSOR_NO,
    };
    SDL_Cursor*& cursor = impl.cursors[static_cast<std::size_t>(wanted)];
    if (!cursor) cursor = SDL_CreateSystemCursor(kShapes[wanted]);
    if (cursor) SDL_SetCursor(cursor);
    SDL_ShowCursor(SDL_TRUE);
}

bool SdlWindow::end_frame(float r, float g, float b, bool force) {
    ImGui::Render();
    update_cursor();
    Impl& impl = *impl_;
    ImDrawData* data = ImGui::GetDrawData();
    // A window that is not on screen shows nothing: draw nothing for it. It
    // is drawn whole when it shows again.
    const Uint32 flags = SDL_GetWindowFlags(impl.window);
    if (((flags & SDL_WINDOW_SHOWN) == 0 || (flags & SDL_WINDOW_MINIMIZED) != 0) && !capture_requested_) {
        impl.damage.invalidate();
        return false;
    }
    int w = 0, hgt = 0;
    SDL_GL_GetDrawableSize(impl.window, &w, &hgt);
    const bool resized = w != impl.fb_width || hgt != impl.fb_height;
    impl.fb_width = w;
    impl.fb_height = hgt;
    // A swap leaves the back buffer undefined: only a presenter of parts or
    // an off-screen frame keeps the last frame to repaint in part.
    const bool kept = impl.presenter || (impl.offscreen && impl.offscreen->holds(w, hgt));
    DamagePlan plan = impl.damage.compare(data, force || resized || !kept);
    if (!plan.present) {
        if (!capture_requested_) return false;
        plan = impl.damage.compare(data, true);  // a capture reads a whole frame
    }
    if (impl.offscreen && !impl.offscreen->bind(w, hgt)) {
        impl.offscreen.reset();  // no framebuffer objects after all: draw whole
        plan = impl.damage.compare(data, true);
    }

    glViewport(0, 0, w, hgt);
    glClearColor(r, g, b, 1.0f);
    if (plan.full) {
        glDisable(GL_SCISSOR_TEST);
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(data);
    } else {
        // The background and the same draw commands as a whole frame, cut to
        // the changed rectangles: their pixels come out as a full redraw's.
        const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
        const RestrictedDraw::Backdrop backdrop{ImGui::ColorConvertFloat4ToU32(ImVec4(r, g, b, 1.0f)), atlas.TexID,
                                                atlas.TexUvWhitePixel};
        RestrictedDraw restricted(data, plan.rects, impl.damage, backdrop);
        ImGui_ImplOpenGL3_RenderDrawData(data);
    }
    glDisable(GL_SCISSOR_TEST);
    if (capture_requested_) {
        capture_requested_ = false;
        Capture capture{w, hgt, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * hgt * 4)};
        glReadBuffer(impl.offscreen ? GL_COLOR_ATTACHMENT0 : GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        std::vector<std::uint8_t> flipped(capture.rgba.size());
        glReadPixels(0, 0, w, hgt, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
        const std::size_t row = static_cast<std::size_t>(w) * 4;
        for (int y = 0; y < hgt; ++y) {
            std::memcpy(capture.rgba.data() + static_cast<std::size_t>(y) * row,
                        flipped.data() + static_cast<std::size_t>(hgt - 1 - y) * row, row);
        }
        for (std::size_t i = 3; i < capture.rgba.size(); i += 4) capture.rgba[i] = 255;  // the visual has no alpha
        capture_ = std::move(capture);
    }
    if (impl.presenter) {
        impl.presenter->present(plan.full ? std::vector<PixelRect>{PixelRect{0, 0, w, hgt}} : plan.rects, hgt);
    } else {
        if (impl.offscreen) impl.offscreen->copy_to_window();
        SDL_GL_SwapWindow(impl.window);
    }
    impl.damage.presented();
    ++impl.counts.presents;
    impl.counts.pixels += static_cast<std::uint64_t>(plan.pixels);
    if (plan.full) ++impl.counts.full;
    return true;
}

FrameCounts SdlWindow::frame_counts() const { return impl_->counts; }

bool SdlWindow::presents_partially() const { return impl_->presenter != nullptr || impl_->offscreen != nullptr; }

std::optional<Capture> SdlWindow::take_capture() {
    auto out = std::move(capture_);
    capture_.reset();
    return out;
}

void SdlWindow::set_title(const std::string& title) { SDL_SetWindowTitle(impl_->window, title.c_str()); }

void SdlWindow::show() {
    SDL_ShowWindow(impl_->window);
    SDL_RestoreWindow(impl_->window);
    SDL_RaiseWindow(impl_->window);
}

void SdlWindow::reveal() { SDL_ShowWindow(impl_->window); }

void SdlWindow::hide() { SDL_HideWindow(impl_->window); }

bool SdlWindow::has_focus() const { return (SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_INPUT_FOCUS) != 0; }

std::pair<int, int> SdlWindow::position() const {
    int x = 0, y = 0;
    SDL_GetWindowPosition(impl_->window, &x, &y);
    return {x, y};
}

float SdlWindow::scale() const { return impl_->scale; }

bool SdlWindow::is_visible() const { return (SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_SHOWN) != 0; }

void SdlWindow::release_font_pixels() {
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    atlas->ClearTexData();
    // The glyphs live in the fonts; the font files and the build settings
    // only serve a build, and a rebuild reads the files again.
    atlas->ClearInputData();
    // Start-up leaves holes in the heap (the atlas pixels, the GL driver's
    // shader compiler): give the free pages back to the system.
    malloc_trim(0);
}

}  // namespace fernlark

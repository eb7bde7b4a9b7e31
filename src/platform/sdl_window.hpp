#pragma once
// The main window: SDL2 with an OpenGL 3 context and Dear ImGui on top. It
// sleeps in SDL's event wait between frames and presents a frame only when
// what it would show differs from what is on screen.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/app_id.hpp"

struct ImFontAtlas;

namespace fernlark {

// How frames reach the screen.
enum class PresentMode {
    Auto,       // only the changed parts where the window system allows, else as Offscreen
    Offscreen,  // repainted in part off screen, copied and swapped whole
    Whole,      // every frame drawn and swapped whole
};

struct WindowOptions {
    std::string title = "Fernlark";
    std::string app_id = kApplicationId;  // X11 WM_CLASS and Wayland app ID
    float width = 460.0f;
    float height = 760.0f;
    float min_width = 380.0f;
    float min_height = 620.0f;
    // The scale of every size (see platform/display_scale.hpp); nullopt: from
    // the display's pixel density, 1 when unknown. Sizes above are unscaled.
    std::optional<float> scale;
    const std::uint8_t* icon_rgba = nullptr;  // icon_size × icon_size × 4 bytes, rows top to bottom
    int icon_size = 0;
    PresentMode present = PresentMode::Auto;  // FERNLARK_FULL_REDRAW=1 makes it Whole
};

// The window's keyboard shortcuts, as pressed; the frame update decides
// whether they apply (not while a text field has the keyboard).
enum class Shortcut { StartPause, ShowTimer, ShowStatistics, ShowSettings, Undo, Quit };

// What happened to the window since the last frame.
struct WindowEvents {
    bool close_requested = false;  // the close button or the window manager's close
    bool quit_requested = false;   // SIGTERM/SIGINT: end for real
    bool input = false;            // keyboard, mouse or text input
    bool needs_present = false;    // exposed, resized, shown again
    bool woken = false;            // another thread posted a wake-up
    std::vector<Shortcut> shortcuts;  // in the order pressed
};

// What the window has presented so far.
struct FrameCounts {
    std::uint64_t presents = 0;
    std::uint64_t full = 0;    // of them drawn whole
    std::uint64_t pixels = 0;  // rasterised in all of them
};

struct Capture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // rows top to bottom
};

// Sets the locale's character types and the environment variables the
// window system and GL driver read. Call it before SdlWindow::open and before
// any other thread starts: setlocale and setenv race with threads that read
// the locale or the environment (tzset, fontconfig).
void prepare_window_process(const WindowOptions& options);

class SdlWindow {
public:
    // Opens the window; the error text describes why it could not.
    static std::unique_ptr<SdlWindow> open(const WindowOptions& options, std::string& error);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // Creates the GUI context on the window, with a font atlas built
    // beforehand (it may be built on another thread while the window opens).
    bool start_gui(std::unique_ptr<ImFontAtlas> atlas, std::string& error);

    // Between frames: `build` clears the GUI's font atlas and bakes it anew;
    // the texture follows.
    void rebuild_fonts(const std::function<void(ImFontAtlas&)>& build);

    // Waits at most `timeout_seconds` for events (returns at once when some are
    // pending; without a timeout, until one comes) and handles every pending
    // one. The wait never ends before the timeout: a frame due at an instant
    // is drawn at it, not a moment early.
    WindowEvents wait_events(std::optional<double> timeout_seconds);

    // Thread-safe: wakes wait_events from any thread.
    static void post_wake();

    void begin_frame();
    // Renders the frame; presents it only when it differs from the last one
    // presented, or when `force` is set (then drawn whole). Where the window
    // system allows, only the rectangles that changed are rasterised and
    // presented. Returns whether it presented.
    bool end_frame(float clear_r, float clear_g, float clear_b, bool force);
    FrameCounts frame_counts() const;
    // Whether frames can be presented in part (else each is drawn whole).
    bool presents_partially() const;

    // Reads the next presented frame back into `capture` (top-down RGBA).
    void request_capture() { capture_requested_ = true; }
    std::optional<Capture> take_capture();

    void set_title(const std::string& title);
    // The window opens hidden so that start-up work never shows as an empty
    // window; reveal it once the first frame is built, just before it is
    // rendered: what is drawn into a window that is not mapped yet is lost
    // (the window system then asks for the frame again).
    void reveal();
    void show();     // visible, restored, raised and focused
    void hide();
    bool has_focus() const;
    std::pair<int, int> position() const;  // top left on the screen
    float scale() const;
    bool is_visible() const;

private:
    // The clipboard as the GUI reads it: characters it cannot hold marked.
    static const char* clipboard_text(void* self);
    // Frees the CPU copy of the font atlas once the GPU has it.
    void release_font_pixels();
    // Gives the pointer the shape the last frame asked for, when it changed.
    void update_cursor();
    SdlWindow() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    bool capture_requested_ = false;
    std::optional<Capture> capture_;
};

}  // namespace fernlark

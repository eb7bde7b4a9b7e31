// Frames presented in part leave the window exactly as a whole redraw would:
// the real window and renderer under Xvfb, the application object with a
// clock the test moves, the pointer moved by the X server.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "app/app.hpp"
#include "platform/sdl_window.hpp"
#include "platform/system_font.hpp"
#include "support/temp_dir.hpp"
#include "support/xvfb.hpp"
#include "ui/fonts.hpp"
// Last: Xlib's macros (Status, Bool, None) clash with names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace fernlark;
using namespace std::chrono;

namespace {

// The theme, how the window keeps its last frame (the window system's
// partial copy, or an off-screen framebuffer) and the display scale.
class PartialRedraw : public ::testing::TestWithParam<std::tuple<bool, PresentMode, double>> {
protected:
    void SetUp() override {
        display_env_ = std::make_unique<fltest::ScopedEnv>("DISPLAY", xvfb_.display());
        std::string error;
        WindowOptions options;
        options.present = std::get<1>(GetParam());
        options.scale = scale();
        prepare_window_process(options);
        window_ = SdlWindow::open(options, error);
        ASSERT_TRUE(window_) << error;
        auto atlas = std::make_unique<ImFontAtlas>();
        const Fonts fonts = build_fonts(*atlas, find_system_font());
        ASSERT_TRUE(window_->start_gui(std::move(atlas), error)) << error;
        StartupConfig config;
        config.data_dir = data_.str();
        config.use_session_bus = false;
        config.theme_dark = std::get<0>(GetParam());
        auto [chime_tx, chime_rx] = make_channel<ChimeKind>();
        auto [note_tx, note_rx] = make_channel<NotifierMessage>();
        chimes_ = std::move(chime_rx);
        notes_ = std::move(note_rx);
        app_ = App::create_with(config, AppWorkers{std::move(chime_tx), std::move(note_tx)}, [this] { return now_; });
        app_->set_fonts(fonts);
        port_ = std::make_unique<SdlWindowPort>(*window_);
        x_ = XOpenDisplay(xvfb_.display().c_str());
        ASSERT_NE(x_, nullptr);
        // The first frame, then until the window manager-less server has
        // mapped and exposed the window.
        frame(true);
        for (int i = 0; i < 100 && !window_id(); ++i) {
            std::this_thread::sleep_for(20ms);
            frame(false);
        }
        ASSERT_NE(window_id(), 0ul);
    }

    double scale() const { return std::get<2>(GetParam()); }
    // Window pixels of a point of the page's layout.
    int px(int logical) const { return static_cast<int>(std::lround(logical * scale())); }

    void TearDown() override {
        app_.reset();
        port_.reset();
        window_.reset();
        if (x_) XCloseDisplay(x_);
    }

    // One turn of the window's loop; `whole` forces a full redraw.
    void frame(bool whole) {
        const WindowEvents events = window_->wait_events(0.0);
        window_->begin_frame();
        app_->frame(*port_, events);
        const auto bg = app_->background_rgb();
        window_->reveal();
        window_->end_frame(bg[0], bg[1], bg[2], whole || events.needs_present);
    }

    // Frames as the loop runs them until input has settled and animations
    // (hover fades, the ring's sweep) have ended: they run on real time.
    void settle() {
        for (int i = 0; i < 200; ++i) {
            const std::optional<double> wait = app_->seconds_until_next_frame();
            if (!wait || *wait > 0.05) return;
            std::this_thread::sleep_for(duration<double>(*wait));
            frame(false);
        }
    }

    unsigned long window_id() {
        const std::string out = fltest::x_tool(xvfb_.display(), {"xdotool", "search", "--onlyvisible", "--classname", "Fernlark"});
        return out.empty() ? 0ul : std::stoul(out);
    }

    // The window's pixels as the X server shows them.
    std::vector<std::uint32_t> screen() {
        std::this_thread::sleep_for(100ms);  // the copies reach the server
        XSync(x_, False);
        const Window w = window_id();
        XWindowAttributes attrs{};
        XGetWindowAttributes(x_, w, &attrs);
        window_width_ = attrs.width;
        XImage* image = XGetImage(x_, w, 0, 0, attrs.width, attrs.height, AllPlanes, ZPixmap);
        std::vector<std::uint32_t> pixels;
        if (!image) return pixels;
        for (int y = 0; y < attrs.height; ++y) {
            for (int x = 0; x < attrs.width; ++x) pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu);
        }
        XDestroyImage(image);
        return pixels;
    }

    void pointer_to(int x, int y) {
        fltest::x_tool(xvfb_.display(), {"xdotool", "mousemove", "--window", std::to_string(window_id()), std::to_string(x),
                                         std::to_string(y)});
        std::this_thread::sleep_for(30ms);
    }

    // What is on screen after partial presents equals a whole redraw of
    // the same state.
    void expect_same_as_whole(const std::string& when) {
        const std::vector<std::uint32_t> partial = screen();
        frame(true);
        const std::vector<std::uint32_t> whole = screen();
        ASSERT_EQ(partial.size(), whole.size());
        std::size_t differ = 0, first = partial.size(), last = 0;
        for (std::size_t i = 0; i < partial.size(); ++i) {
            if (partial[i] == whole[i]) continue;
            ++differ;
            first = std::min(first, i);
            last = i;
        }
        const std::size_t width = static_cast<std::size_t>(window_width_);
        EXPECT_EQ(differ, 0u) << when << ": from (" << first % width << ", " << first / width << ") to (" << last % width
                              << ", " << last / width << ")";
    }

    fltest::Xvfb xvfb_;
    std::unique_ptr<fltest::ScopedEnv> display_env_;
    fltest::TempDir data_;
    Instant now_ = Instant{sys_days{2026y / December / 16d}.time_since_epoch() + 10h};
    std::unique_ptr<SdlWindow> window_;
    std::unique_ptr<App> app_;
    std::unique_ptr<SdlWindowPort> port_;
    Receiver<ChimeKind> chimes_;
    Receiver<NotifierMessage> notes_;
    Display* x_ = nullptr;
    int window_width_ = 1;
};

TEST_P(PartialRedraw, PartialPresentsLeaveTheWholeFramesPixels) {
    if (!window_->presents_partially()) GTEST_SKIP() << "no partial presents on this display";
    app_->carry_out(Toggle{});
    frame(false);
    // Run to a little before a minute boundary of the countdown (24:02 shown);
    // the ring sweeps to its new length.
    now_ += 58s + 100ms;
    frame(false);
    settle();
    const FrameCounts before = window_->frame_counts();
    // Across the minute: 24:02 → 23:58, a frame per displayed second.
    for (int s = 0; s < 4; ++s) {
        now_ += 1s;
        frame(false);
    }
    const FrameCounts after = window_->frame_counts();
    EXPECT_EQ(after.presents - before.presents, 4u);
    EXPECT_EQ(after.full, before.full) << "the countdown is presented in part";
    EXPECT_LT(static_cast<double>(after.pixels - before.pixels) / 4, 460.0 * 760.0 / 20.0 * scale() * scale());
    expect_same_as_whole("after the minute boundary");

    // The pointer over the tab bar, the three buttons (with their tooltips)
    // and the dial, then away; the countdown goes on meanwhile. Compared
    // after each stop, then after a run of them.
    const int spots[][2] = {{60, 20}, {120, 523}, {238, 523}, {356, 523}, {230, 300}, {450, 750}};
    const auto visit = [&](const int* spot) {
        pointer_to(px(spot[0]), px(spot[1]));
        frame(false);
        settle();
        now_ += 1s;
        frame(false);
        settle();
    };
    const FrameCounts hover_before = window_->frame_counts();
    for (const auto& spot : spots) {
        visit(spot);
        expect_same_as_whole("pointer at " + std::to_string(spot[0]) + "," + std::to_string(spot[1]));
    }
    const FrameCounts hover_after = window_->frame_counts();
    // Each comparison draws one whole frame; the rest are partial.
    EXPECT_GT(hover_after.presents - hover_before.presents, 2 * (hover_after.full - hover_before.full));
    for (const auto& spot : spots) visit(spot);
    expect_same_as_whole("after a run of partial presents");
}

INSTANTIATE_TEST_SUITE_P(ThemesAndModes, PartialRedraw,
                         ::testing::Combine(::testing::Values(true, false),
                                            ::testing::Values(PresentMode::Auto, PresentMode::Offscreen), ::testing::Values(1.0)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) ? "Dark" : "Light") +
                                    (std::get<1>(info.param) == PresentMode::Auto ? "CopySubBuffer" : "Offscreen");
                         });

// A scale that is no whole number: every edge of a repainted rectangle is a
// rounding of the layout's units.
INSTANTIATE_TEST_SUITE_P(Scaled, PartialRedraw,
                         ::testing::Combine(::testing::Values(true), ::testing::Values(PresentMode::Auto),
                                            ::testing::Values(1.25)),
                         [](const auto&) { return std::string("DarkCopySubBufferAt125Percent"); });

}  // namespace

#include "app/run.hpp"

#include <imgui.h>

#include <future>
#include <iostream>
#include <memory>
#include <optional>

#include "app/app.hpp"
#include "app/window_port.hpp"
#include "model/settings.hpp"
#include "platform/app_bus.hpp"
#include "platform/atspi_bridge.hpp"
#include "platform/display_scale.hpp"
#include "platform/environment.hpp"
#include "platform/icons.hpp"
#include "platform/resident_pages.hpp"
#include "platform/sdl_window.hpp"
#include "platform/system_font.hpp"
#include "ui/fonts.hpp"
#include "ui/page_frame.hpp"

namespace fernlark {
namespace {

struct PreparedFonts {
    std::unique_ptr<ImFontAtlas> atlas;
    Fonts fonts;
    FontSources sources;
};

// Bakes the fonts anew when the texts hold characters they lack, before the
// next frame is drawn.
// (or at the window's scale, when the fonts were baked for another).
// Only characters not seen before are looked up in fontconfig.
void refresh_fonts(SdlWindow& window, App& app, FontSources& sources, FallbackFaces& lookup, const Fonts& current) {
    auto glyphs = app.take_glyph_change();
    if (!glyphs && current.scale == window.scale()) return;
    if (!glyphs) glyphs = current.glyphs;
    sources.fallbacks = lookup.faces_for(glyphs->characters());
    Fonts fonts;
    window.rebuild_fonts([&](ImFontAtlas& atlas) { fonts = build_fonts(atlas, sources, *glyphs, window.scale()); });
    app.set_fonts(std::move(fonts));
}

StartupConfig read_startup_config() {
    StartupConfig config;
    config.data_dir = env_text("FERNLARK_DATA_DIR");
    config.xdg_data_home = env_text("XDG_DATA_HOME");
    config.home = env_text("HOME");
    config.seconds_per_minute = parse_time_scale(env_text("FERNLARK_SECONDS_PER_MINUTE"));
    config.preferred_language = first_preferred_language();
    if (auto theme = env_text("FERNLARK_THEME")) {
        if (*theme == "dark") config.theme_dark = true;
        if (*theme == "light") config.theme_dark = false;
    }
    config.start_tab = tab_from_env(env_text("FERNLARK_TAB")).value_or(Tab::Timer);
    config.demo = std::getenv("FERNLARK_DEMO") != nullptr;
    if (const char* shot = std::getenv("FERNLARK_SCREENSHOT")) config.screenshot = shot;
    return config;
}

// The baked fonts, or the toolkit's own font when baking failed.
PreparedFonts take_fonts(std::future<PreparedFonts>& job) {
    try {
        return job.get();
    } catch (const std::exception& e) {
        std::cerr << "Fernlark: could not bake the fonts: " << e.what() << '\n';
        PreparedFonts fallback{std::make_unique<ImFontAtlas>(), {}};
        fallback.fonts = build_fonts(*fallback.atlas, std::nullopt);
        return fallback;
    }
}

}  // namespace

int run_fernlark(const std::vector<std::string>& bus_names, const std::string& data_directory) {
    WindowOptions options;
    options.height = static_cast<float>(window_height_from(env_text("FERNLARK_WINDOW_HEIGHT")));
    // The desktop's scale, when it states one; else the window takes the
    // display's density once it is open.
    ScaleSources scale_sources = read_scale_sources(std::nullopt);
    if (auto scale = desktop_scale(scale_sources)) options.scale = static_cast<float>(*scale);
    const float font_scale = options.scale.value_or(1.0f);
    options.icon_rgba = window_icon_rgba();
    options.icon_size = kWindowIconSize;
    prepare_window_process(options);  // before the threads below start

    // Baking the fonts needs no window: do it while the window system and
    // the GL driver load. (async|deferred: without a thread to spare the job
    // runs when its result is taken, instead of throwing here.)
    constexpr auto kJob = std::launch::async | std::launch::deferred;
    std::future<PreparedFonts> fonts_job = std::async(kJob, [font_scale] {
        PreparedFonts prepared{std::make_unique<ImFontAtlas>(), {}, {}};
        prepared.sources.main = find_system_font();
        prepared.fonts = build_fonts(*prepared.atlas, prepared.sources, GlyphSet::base(), font_scale);
        unsigned char* pixels = nullptr;
        int width = 0, height = 0;
        prepared.atlas->GetTexDataAsRGBA32(&pixels, &width, &height);
        return prepared;
    });

    // Nor does reading the data directory (a large history takes a while).
    const StartupConfig config = read_startup_config();
    std::future<StartupData> data_job =
        std::async(kJob, [&config] { return load_startup_data(config, system_now); });

    // Nor does looking for a screen reader's bus.
    std::future<std::optional<std::string>> accessibility_job = std::async(kJob, [&config] {
        return config.use_session_bus ? find_accessibility_bus() : std::nullopt;
    });
    // Own the bus names early, so a second start finds this copy while its
    // window still opens; requests made meanwhile wait in the channel.
    auto [bus_tx, bus_rx] = make_channel<AppRequest>();
    std::future<std::unique_ptr<AppBus>> bus_job;
    if (!bus_names.empty() && config.use_session_bus) {
        bus_job = std::async(std::launch::async, [&bus_names, &data_directory, tx = std::move(bus_tx)]() mutable {
            return AppBus::start(bus_names, data_directory, std::move(tx), &SdlWindow::post_wake);
        });
    }

    std::string error;
    std::unique_ptr<SdlWindow> window = SdlWindow::open(options, error);
    scale_sources.x_connection.reset();
    PreparedFonts fonts = take_fonts(fonts_job);
    if (!window || !window->start_gui(std::move(fonts.atlas), error)) {
        std::cerr << "Error: " << error << '\n';
        return 1;
    }

    std::optional<StartupData> data;
    try {
        data = data_job.get();
    } catch (const std::exception& e) {
        std::cerr << "Error: could not load the data directory: " << e.what() << '\n';
        return 1;
    }
    std::string fatal;
    std::unique_ptr<App> app = App::create(config, std::move(*data), fatal);
    if (!app) {
        std::cerr << "Error: " << fatal << '\n';
        return 1;
    }
    app->set_fonts(fonts.fonts);
    if (auto bus = accessibility_job.get()) app->start_accessibility(*bus);
    if (bus_job.valid()) {
        if (auto bus = bus_job.get()) app->attach_bus(std::move(bus), std::move(bus_rx));
    }
    FallbackFaces fallback_lookup(fonts.sources.main);
    refresh_fonts(*window, *app, fonts.sources, fallback_lookup, fonts.fonts);  // characters of the stored texts

    SdlWindowPort port(*window);
    bool first = true;
    std::future<std::size_t> released;
    WindowEvents events;
    while (true) {
        window->begin_frame();
        app->frame(port, events);
        const auto bg = app->background_rgb();
        if (first) window->reveal();
        window->end_frame(bg[0], bg[1], bg[2], first || events.needs_present);
        if (first) {
            // Start-up ran a great deal of library code once (the GL driver's
            // loading and shader compiler above all): hand those pages back.
            released = std::async(kJob, release_clean_file_pages);
            first = false;
        }
        if (app->wants_exit()) break;
        refresh_fonts(*window, *app, fonts.sources, fallback_lookup, app->fonts());
        events = window->wait_events(app->seconds_until_next_frame());
    }
    app->on_exit();
    return 0;
}

}  // namespace fernlark

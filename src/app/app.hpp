#pragma once
// The application object: owns the engine, the history, the statistics
// snapshot, the settings being edited and the ends of the worker channels,
// and runs the frame update once per frame on the GUI thread.
#include <array>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/startup_config.hpp"
#include "app/startup_data.hpp"
#include "app/window_port.hpp"
#include "common/channel.hpp"
#include "engine/engine.hpp"
#include "model/chime.hpp"
#include "notifier/notifier.hpp"
#include "platform/app_bus.hpp"
#include "platform/atspi_bridge.hpp"
#include "platform/color_scheme.hpp"
#include "platform/sdl_window.hpp"
#include "platform/sni_tray.hpp"
#include "platform/tray_action.hpp"
#include "stats/stats.hpp"
#include "store/file_store.hpp"
#include "ui/accessible.hpp"
#include "ui/page_frame.hpp"

namespace fernlark {

// Where the start-up and frame update send things that leave the GUI thread.
struct AppWorkers {
    Sender<ChimeKind> chimes;
    Sender<NotifierMessage> notifier;
};

class App {
public:
    // Builds the application object. On a fatal error (a worker thread that
    // cannot start) returns nullptr with the message in `fatal`.
    static std::unique_ptr<App> create(const StartupConfig& config, StartupData data, std::string& fatal);
    // The same start-up with workers and clock supplied (tests); loads the
    // data itself when none is given.
    static std::unique_ptr<App> create_with(const StartupConfig& config, AppWorkers workers, Clock clock,
                                            std::optional<StartupData> data = std::nullopt);
    ~App();

    // One frame: call between the window's begin_frame and end_frame.
    void frame(WindowPort& window, const WindowEvents& events);
    // The on-exit write of the timer state.
    void on_exit();
    // Takes a changed settings value from the settings page: limits it, writes
    // settings.json, resolves the language anew and hands it to the engine.
    void commit_settings(const TimerSettings& edited);
    // Hands an action to the engine, sends its chime when sound is on, and
    // applies the events (also used for the tray's start/pause).
    void carry_out(const TimerAction& action);

    bool wants_exit() const { return exit_now_; }
    // Seconds from now until the next frame is due: when something shown
    // can change or something is due (frame_schedule.hpp), at once while
    // input settles or an animation runs. nullopt: nothing changes until an
    // event comes, so the loop sleeps until one does.
    std::optional<double> seconds_until_next_frame() const;
    // The window background of the current theme, as 0..1 RGB.
    std::array<float, 3> background_rgb() const;

    const Engine& engine() const { return *engine_; }
    const SessionHistory& sessions() const { return sessions_; }
    const StatsSnapshot& snapshot() const { return snapshot_; }
    Language language() const { return language_; }
    const std::filesystem::path& data_directory() const { return data_directory_; }
    const TimerSettings& settings_being_edited() const { return settings_edit_; }
    std::chrono::year_month_day snapshot_date() const { return snapshot_date_; }
    Tab current_tab() const { return tab_; }

    // Serves the window to screen readers on the accessibility bus at
    // `bus_address` from now on.
    void start_accessibility(const std::string& bus_address);
    // Control over the session bus: the requests its handlers queue are
    // carried out next to the tray's, and the timer's state is published
    // for panels.
    void attach_bus(std::unique_ptr<AppBus> bus, Receiver<AppRequest> requests);

    // Fonts are built by the process entry before the first frame.
    void set_fonts(Fonts fonts) { fonts_ = std::move(fonts); }
    const Fonts& fonts() const { return fonts_; }
    // The glyphs the fonts should hold when characters appeared that they
    // lack (loaded, typed, pasted); nullopt while the fonts hold them all.
    std::optional<GlyphSet> take_glyph_change() const;

private:
    App() = default;
    void apply_engine_events();
    void send_schedule();
    void refresh_statistics();
    void update_status_line(WindowPort& window);
    void screenshot_step(WindowPort& window);
    void handle_tray(WindowPort& window);
    void act_on_tray(TrayAction action, WindowPort& window);
    void handle_bus_requests(WindowPort& window);
    void publish_to_bus();
    void handle_shortcuts(const std::vector<Shortcut>& shortcuts, WindowPort& window);
    void note_characters();
    bool effective_dark() const;
    void publish_accessible_tree(WindowPort& window);

    Clock clock_;
    std::unique_ptr<FileStore> store_;
    std::filesystem::path data_directory_;
    std::string data_directory_text_;
    std::unique_ptr<Engine> engine_;
    Language language_ = Language::English;
    std::string preferred_language_;
    TimerSettings settings_edit_;
    SessionHistory sessions_;
    StatsSnapshot snapshot_;
    std::chrono::year_month_day snapshot_date_{};
    bool stats_dirty_ = false;
    IntentionBuffer intention_;
    FieldText name_field_;
    std::string status_line_cache_;
    Tab tab_ = Tab::Timer;
    Fonts fonts_;
    GlyphSet glyphs_ = GlyphSet::base();  // every character the texts hold
    AppWorkers workers_;

    // Tray
    std::optional<Receiver<TrayAction>> tray_actions_;
    std::unique_ptr<SniTray> tray_;
    std::unique_ptr<ColorScheme> color_scheme_;
    std::optional<bool> theme_preference_;  // fixed dark/light, else follow the system
    std::optional<bool> applied_dark_;

    // Screen readers (only while an accessibility bus is present)
    std::unique_ptr<AtspiBridge> accessibility_;
    AccessiblePublisher accessible_publisher_;
    // Session bus control
    std::unique_ptr<AppBus> bus_;
    std::optional<Receiver<AppRequest>> bus_requests_;

    // Screenshot mode
    std::optional<std::string> screenshot_path_;
    std::chrono::steady_clock::time_point screenshot_start_;
    bool screenshot_requested_ = false;

    bool foreground_ = true;
    bool hidden_to_tray_ = false;
    bool quitting_ = false;
    bool exit_now_ = false;
    int input_frames_ = 0;  // frames still to draw promptly after input
    bool animating_ = false;
    float dial_radius_ = 0.0f;  // of the ring drawn last frame; 0: not drawn
    std::optional<Instant> next_midnight_;
};

}  // namespace fernlark

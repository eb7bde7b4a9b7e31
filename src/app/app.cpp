/*
 * Turns input from the window, the tray and the session bus into engine actions and carries their
 * results to files, workers and screen. create starts the two workers and passes their senders to
 * create_with, which loads or takes the data, catches the engine up and applies the first events.
 * From then on a change to the engine leaves events behind, and apply_engine_events drains them
 * into the history, the store and the notifier's schedule. frame draws first and carries out what
 * the page asked for afterwards. seconds_until_next_frame reads what that frame left in the
 * members to tell the loop how long to sleep.
 */
#include "app/app.hpp"

#include <imgui.h>

#include <algorithm>
#include <iostream>
#include <tuple>

#include "app/frame_schedule.hpp"
#include "app/screenshot.hpp"
#include "platform/desktop_notifications.hpp"
#include "platform/sdl_window.hpp"
#include "sound/chime_player.hpp"
#include "text/format.hpp"
#include "ui/keyboard_focus.hpp"
#include "ui/theme.hpp"

namespace fernlark {
namespace {

constexpr double kPromptFrameSeconds = 1.0 / 60.0;
// Shared by screenshot_step, which asks for the capture once this has passed, and
// seconds_until_next_frame, which sleeps for what is left of it. With different values the loop
// would wake too early or too late.
constexpr double kScreenshotDelaySeconds = 0.9;

}  // namespace

// The chime player starts first because the notifier is given chime_tx too. That sender is moved
// only in the last line; moved earlier, it would leave the app or the notifier without a usable
// one. When a worker fails to start, no App is built.
std::unique_ptr<App> App::create(const StartupConfig& config, StartupData data, std::string& fatal) {
    auto [chime_tx, chime_rx] = make_channel<ChimeKind>();
    if (auto error = start_chime_player(std::move(chime_rx))) {
        fatal = "chime thread: " + *error;
        return nullptr;
    }
    auto [notifier_tx, notifier_rx] = make_channel<NotifierMessage>();
    if (auto error = start_notifier(std::move(notifier_rx), chime_tx, make_desktop_notifications(), system_now)) {
        fatal = "notifier thread: " + *error;
        return nullptr;
    }
    return create_with(config, AppWorkers{std::move(chime_tx), std::move(notifier_tx)}, system_now, std::move(data));
}

std::unique_ptr<App> App::create_with(const StartupConfig& config, AppWorkers workers, Clock clock,
                                     std::optional<StartupData> data) {
    std::unique_ptr<App> app(new App());
    App& a = *app;
    a.clock_ = std::move(clock);
    a.workers_ = std::move(workers);
    a.theme_preference_ = config.theme_dark;
    a.preferred_language_ = config.preferred_language;

    // Uses a.clock_ because the clock parameter has already been moved from.
    if (!data) data = load_startup_data(config, a.clock_);
    a.data_directory_ = data->data_directory;
    a.data_directory_text_ = a.data_directory_.string();
    a.store_ = std::move(data->store);
    a.sessions_ = std::move(data->sessions);
    a.snapshot_ = std::move(data->snapshot);
    a.snapshot_date_ = a.snapshot_.built_at.date;
    // Both references point into data, which lives until the function returns, so the check near
    // the end can compare the state the engine was given with the one it holds after catching up.
    const TimerSettings& settings = data->settings;
    const TimerState& state = data->state;

    // The engine catches up with phases that ended while the program was closed.
    a.engine_ = std::make_unique<Engine>(settings, state, a.clock_);
    a.engine_->catch_up(/*background=*/true);
    a.language_ = resolve_language(settings.language, a.preferred_language_);
    a.settings_edit_ = settings;

    // Sent before apply_engine_events below can send the first schedule.
    a.workers_.notifier.send(SoundEnabled{settings.sound_enabled});

    // Without the session bus tray_ and color_scheme_ stay null, so their users check for that. A
    // fixed theme preference also skips the color scheme, since effective_dark would not get as
    // far as asking it.
    if (config.use_session_bus) {
        auto [tray_tx, tray_rx] = make_channel<TrayAction>();
        a.tray_ = SniTray::create(a.language_, std::move(tray_tx), &SdlWindow::post_wake);
        // Kept only with a tray; without one handle_tray returns at once.
        if (a.tray_) a.tray_actions_ = std::move(tray_rx);
        if (!a.theme_preference_) a.color_scheme_ = ColorScheme::create(&SdlWindow::post_wake);
    }

    a.tab_ = config.start_tab;
    a.screenshot_path_ = config.screenshot;
    a.screenshot_start_ = std::chrono::steady_clock::now();
    a.intention_.text = a.engine_->state().intention.value_or("");
    for (const SessionRecord& record : a.sessions_) {
        if (record.intention) a.glyphs_.add_text(*record.intention);
    }
    a.note_characters();

    // A session that ended while the program was closed is stored before the
    // first frame.
    a.apply_engine_events();
    // A phase that was running when the program closed and still runs changed
    // nothing above, so no schedule went out; the notifier must still learn
    // when it ends, or the end passes unannounced in the background.
    if (is_running(state) && a.engine_->state() == state) a.send_schedule();
    return app;
}

App::~App() = default;

// Page buttons, tray, bus and shortcuts all end up here. The action's own chime comes back from
// apply, while the chime for a phase end arrives as an event. Events are drained at once, so the
// store and the notifier are told before the next action runs.
void App::carry_out(const TimerAction& action) {
    const auto chime = engine_->apply(action);
    if (chime && engine_->settings().sound_enabled) workers_.chimes.send(*chime);
    apply_engine_events();
}

// Collects the effects of all waiting events and saves once at the end, so catching up over
// several ended phases writes the history one time, not once per session.
void App::apply_engine_events() {
    bool history_changed = false;
    bool state_changed = false;
    for (EngineEvent& event : engine_->take_events()) {
        if (auto* ended = std::get_if<PhaseEnded>(&event)) {
            if (auto chime = phase_end_chime(ended->flags, engine_->settings().sound_enabled)) workers_.chimes.send(*chime);
        } else if (auto* completed = std::get_if<SessionCompleted>(&event)) {
            // The intention is read here because the next statement moves the record away.
            if (completed->record.intention) glyphs_.add_text(*completed->record.intention);
            append_session(sessions_, std::move(completed->record));
            history_changed = true;
        } else if (auto* extend = std::get_if<ExtendLastSession>(&event)) {
            if (!sessions_.empty()) {
                auto& last = sessions_.back().duration_seconds;
                // Adds in 64 bits and caps the sum: 4294967000 s plus 600 s would wrap to 304 s in
                // 32 bits, but becomes 4294967295 s here.
                last = static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{last} + extend->seconds, UINT32_MAX));
            }
            history_changed = true;
        } else {
            state_changed = true;
        }
    }
    if (history_changed) {
        store_->save_sessions(sessions_);
        stats_dirty_ = true;
    }
    // A PhaseEnded event alone sets neither flag; any other event leads to a saved timer and a new
    // schedule.
    if (history_changed || state_changed) {
        store_->save_timer(engine_->state());
        send_schedule();
    }
}

// Built from the current settings, state and language, so call it after these have been updated.
void App::send_schedule() {
    workers_.notifier.send(Schedule{build_schedule(engine_->settings(), engine_->state(), language_)});
}

// Rebuilds the snapshot only after a history change or when the local date differs from the one it
// was built for.
void App::refresh_statistics() {
    const Instant instant = clock_();
    const LocalDateTime now = local_now(instant);
    if (stats_dirty_ || now.date != snapshot_date_) {
        snapshot_ = build_snapshot(sessions_, now);
        snapshot_date_ = now.date;
        stats_dirty_ = false;
    }
    // Kept until the clock reaches it; seconds_until_next_frame uses it to wake for the change of
    // day.
    if (!next_midnight_ || instant >= *next_midnight_) next_midnight_ = next_local_midnight(instant);
}

bool App::effective_dark() const {
    if (theme_preference_) return *theme_preference_;
    if (color_scheme_) {
        if (auto dark = color_scheme_->system_dark()) return *dark;
    }
    return true;  // nothing answers: the dark theme
}

std::array<float, 3> App::background_rgb() const {
    // Follows the theme the last frame applied; before the first frame there is none, so the
    // effective one stands in.
    const Palette palette = build_palette(applied_dark_.value_or(effective_dark()));
    const ImVec4 c = ImGui::ColorConvertU32ToFloat4(palette.background);
    return {c.x, c.y, c.z};
}

void App::handle_tray(WindowPort& window) {
    if (!tray_actions_) return;
    // The queue is emptied before the first action runs, so an action that arrives meanwhile waits
    // for the next frame.
    std::vector<TrayAction> actions;
    while (auto action = tray_actions_->try_recv()) actions.push_back(*action);
    for (TrayAction action : actions) act_on_tray(action, window);
}

void App::act_on_tray(TrayAction action, WindowPort& window) {
    switch (action) {
        case TrayAction::Show:
            hidden_to_tray_ = false;
            window.show();
            break;
        case TrayAction::StartPause: carry_out(Toggle{}); break;
        case TrayAction::Quit:
            // Keeps a close request in the same frame from hiding the window to the tray.
            quitting_ = true;
            exit_now_ = true;
            break;
    }
}

void App::attach_bus(std::unique_ptr<AppBus> bus, Receiver<AppRequest> requests) {
    bus_ = std::move(bus);
    bus_requests_ = std::move(requests);
}

// Each request as the matching tray item or timer button would do it.
void App::handle_bus_requests(WindowPort& window) {
    if (!bus_requests_) return;
    while (auto request = bus_requests_->try_recv()) {
        switch (*request) {
            case AppRequest::Show: act_on_tray(TrayAction::Show, window); break;
            case AppRequest::StartPause: act_on_tray(TrayAction::StartPause, window); break;
            case AppRequest::Quit: act_on_tray(TrayAction::Quit, window); break;
            case AppRequest::Skip: carry_out(Skip{}); break;
            case AppRequest::Reset: carry_out(Reset{}); break;
        }
    }
}

// Runs after update_status_line in a frame, so the cached line is the current one.
void App::publish_to_bus() {
    if (!bus_) return;
    const TimerState& state = engine_->state();
    bus_->publish(status_line_cache_, state, shown_remaining_seconds(state, engine_->settings(), engine_->now()));
}

void App::handle_shortcuts(const std::vector<Shortcut>& shortcuts, WindowPort& window) {
    // None while a text field has the keyboard: Space types a space there and
    // Ctrl+Z undoes typing.
    if (shortcuts.empty() || !ImGui::GetCurrentContext() || ImGui::GetIO().WantTextInput) return;
    for (Shortcut shortcut : shortcuts) {
        switch (shortcut) {
            case Shortcut::StartPause:
                // Space activates a control that shows the keyboard focus instead.
                if (!keyboard_focus().control_takes_space()) carry_out(Toggle{});
                break;
            case Shortcut::ShowTimer: tab_ = Tab::Timer; break;
            case Shortcut::ShowStatistics: tab_ = Tab::Statistics; break;
            case Shortcut::ShowSettings: tab_ = Tab::Settings; break;
            case Shortcut::Undo:
                if (engine_->can_undo() && engine_->undo()) carry_out(Undo{});
                break;
            case Shortcut::Quit: act_on_tray(TrayAction::Quit, window); break;
        }
    }
}

// Outside requests and the engine step come before drawing so that the page shows their results.
// What the page asks for waits until drawing is done, because the page works on references to the
// engine, the snapshot and the settings.
void App::frame(WindowPort& window, const WindowEvents& events) {
    // The frame with the input ends with 2 left and the next two with 1 and 0; until then the loop
    // keeps the prompt pace.
    if (events.input) input_frames_ = 3;  // press, release, hover settle

    // 1. Tray actions. 2. Close to tray.
    handle_tray(window);
    // A window hidden to an icon that no panel shows any more (the panel or
    // the session bus went away) would be out of reach: bring it back.
    if (hidden_to_tray_ && !(tray_ && tray_->shown())) {
        hidden_to_tray_ = false;
        window.show();
    }
    handle_bus_requests(window);
    handle_shortcuts(events.shortcuts, window);
    if (events.quit_requested) {
        quitting_ = true;
        exit_now_ = true;
    }
    if (events.close_requested) {
        // Only to an icon that a panel shows; one that appears later counts from then on.
        if (!quitting_ && engine_->settings().close_to_tray && tray_ && tray_->shown()) {
            window.hide();
            hidden_to_tray_ = true;
        } else {
            exit_now_ = true;
        }
    }

    // 3. Foreground flag for the notifier.
    const bool foreground = window.has_focus() && !hidden_to_tray_;
    // Sent only on a change. A window hidden to the tray counts as background even if it still
    // reports focus.
    if (foreground != foreground_) {
        foreground_ = foreground;
        workers_.notifier.send(Foreground{foreground});
    }

    // 4, 5. Engine step.
    engine_->catch_up(/*background=*/!foreground_);
    // Must precede the statistics: a session that has just ended marks them stale here and is
    // counted in this same frame.
    apply_engine_events();

    // 6. Statistics. 7. Theme.
    refresh_statistics();
    const bool dark = effective_dark();
    if (!applied_dark_ || *applied_dark_ != dark) {
        apply_theme(dark);
        applied_dark_ = dark;
    }
    const Palette palette = build_palette(dark);

    // 8. Draw.
    std::vector<TimerAction> actions;
    bool settings_changed = false;
    // The title is still the previous frame's, as the status line is updated after drawing;
    // publish_accessible_tree replaces it.
    if (accessibility_) {
        accessible_recorder()->begin_frame(window_title(status_line_cache_), ImGui::GetIO().DisplaySize, window.has_focus(),
                                           accessibility_->take_requests());
    }
    PageContext page{*engine_, snapshot_, language_, palette, fonts_, tab_, intention_, name_field_, settings_edit_,
                     data_directory_text_, actions, settings_changed};
    draw_page_frame(page);
    animating_ = animations_in_flight();
    dial_radius_ = page.dial_radius;

    // 9. Actions. 10. Settings commit.
    for (const TimerAction& action : actions) carry_out(action);
    // Comes after the actions, so those still ran under the old settings.
    if (settings_changed) commit_settings(settings_edit_);

    // Repeated after drawing to catch characters typed in this frame.
    note_characters();

    // 11. Status line. 12. Screenshot.
    update_status_line(window);
    if (accessibility_) publish_accessible_tree(window);
    publish_to_bus();
    if (screenshot_path_) screenshot_step(window);
    if (input_frames_ > 0) --input_frames_;
}

void App::start_accessibility(const std::string& bus_address) {
    accessibility_ = AtspiBridge::start(bus_address, &SdlWindow::post_wake);
    // The recorder is used only where accessibility_ is set, so it is installed only when the
    // bridge started.
    if (accessibility_) install_accessible_recorder();
}

void App::publish_accessible_tree(WindowPort& window) {
    AccessibleTree& tree = accessible_recorder()->tree();
    tree.nodes[0].name = window_title(status_line_cache_);  // the title of this frame
    std::tie(tree.window_x, tree.window_y) = window.position();
    scale_accessible_tree(tree, window.scale());
    if (auto changed = accessible_publisher_.publish(tree)) accessibility_->publish(std::move(changed));
}

void App::note_characters() {
    glyphs_.add_text(intention_.text);
    if (const auto& stored = engine_->state().intention) glyphs_.add_text(*stored);
    glyphs_.add_text(settings_edit_.user_name);
}

// Gives the same answer on each call until set_fonts brings fonts with an equal glyph set.
std::optional<GlyphSet> App::take_glyph_change() const {
    if (glyphs_ == fonts_.glyphs) return std::nullopt;
    return glyphs_;
}

void App::commit_settings(const TimerSettings& edited) {
    // frame passes settings_edit_ itself as edited, so from here on only the limited value is
    // used.
    settings_edit_ = limit_settings(edited);
    store_->save_settings(settings_edit_);
    workers_.notifier.send(SoundEnabled{settings_edit_.sound_enabled});
    // Resolved before the events are applied, because a schedule sent from there already uses
    // language_.
    language_ = resolve_language(settings_edit_.language, preferred_language_);
    engine_->replace_settings(settings_edit_);
    apply_engine_events();
    // Needed even when the engine raised no event, since a new language alone changes what the
    // schedule is built from.
    send_schedule();
}

void App::update_status_line(WindowPort& window) {
    const std::string line = status_line(engine_->state(), engine_->settings(), engine_->now(), language_);
    // The title and the tray are touched only when the text differs from the last one shown.
    if (line == status_line_cache_) return;
    window.set_title(window_title(line));
    if (tray_) {
        tray_->set_tooltip(line);
        tray_->set_start_pause_label(is_running(engine_->state()), language_);
    }
    status_line_cache_ = line;
}

// Works over several frames: one asks for the capture, and later ones look for it until it is
// there. The program then exits, even if writing the image failed.
void App::screenshot_step(WindowPort& window) {
    if (!screenshot_requested_) {
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - screenshot_start_).count();
        if (elapsed > kScreenshotDelaySeconds) {
            screenshot_requested_ = true;
            window.request_capture();
        }
        return;
    }
    auto capture = window.take_capture();
    if (!capture) return;
    if (auto error = write_image(*screenshot_path_, *capture)) {
        std::cerr << "Fernlark: screenshot failed: " << *error << '\n';
    }
    quitting_ = true;
    exit_now_ = true;
}

void App::on_exit() { store_->save_timer(engine_->state()); }

std::optional<double> App::seconds_until_next_frame() const {
    if (exit_now_) return 0.0;
    std::optional<double> wait;
    // Keeps the shortest wait offered and raises negative ones to 0; wait stays empty if nothing
    // offers one.
    const auto sooner = [&wait](double seconds) {
        seconds = std::max(0.0, seconds);
        if (!wait || seconds < *wait) wait = seconds;
    };
    if (input_frames_ > 0 || animating_) sooner(kPromptFrameSeconds);
    if (screenshot_path_) {
        // The capture is taken by the frame after the one that asks for it.
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - screenshot_start_).count();
        // At 0.3 s after the start this asks for a frame in 0.6 s; once the capture is requested,
        // for one at once.
        sooner(screenshot_requested_ ? 0.0 : kScreenshotDelaySeconds - elapsed);
    }
    if (ImGui::GetCurrentContext() && ImGui::GetIO().WantTextInput) sooner(0.1);  // the caret blinks
    const Engine& engine = *engine_;
    // The dial radius counts only on the timer tab; elsewhere 0 keeps the unseen arc from waking
    // the loop.
    const TimedContent content{engine.now(),
                               engine.state(),
                               engine.settings(),
                               engine.can_undo() ? std::optional<Instant>(engine.undo()->deadline) : std::nullopt,
                               engine.extension_on_offer(),
                               tab_ == Tab::Timer ? dial_radius_ : 0.0f,
                               next_midnight_};
    if (auto at = next_timed_change(content)) {
        // The clock is read again here, so an instant that has passed meanwhile gives a negative
        // wait, which sooner turns into 0.
        sooner(std::chrono::duration<double>(*at - clock_()).count());
    }
    return wait;
}

}  // namespace fernlark

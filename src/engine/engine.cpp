#include "engine/engine.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>

#include "common/unicode.hpp"
#include "model/phase_length.hpp"

namespace fernlark {
namespace {

constexpr std::size_t kMaxIntentionScalars = 60;

// round(seconds), halves away from zero, limited to 0..4294967295; NaN is 0.
std::uint32_t whole_seconds_u32(double seconds) {
    if (std::isnan(seconds) || seconds <= 0.0) return 0;
    const double rounded = std::round(seconds);
    constexpr double kMax = static_cast<double>(std::numeric_limits<std::uint32_t>::max());
    if (rounded >= kMax) return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(rounded);
}

// The engine's copy of the settings always carries a usable time scale, even
// when a caller built the value by hand.
TimerSettings bounded_settings(TimerSettings settings) {
    settings.seconds_per_minute = bound_time_scale(settings.seconds_per_minute);
    return settings;
}

bool at_cycle_start(const TimerState& s) {
    return s.phase == Phase::Focus && s.cycle_index == 1 && is_idle(s) && !s.is_extension;
}

std::optional<std::string> clean_intention(std::string_view text) {
    std::string kept = truncate_scalars(trim_white_space(text), kMaxIntentionScalars);
    if (kept.empty()) return std::nullopt;
    return kept;
}

}  // namespace

std::optional<ChimeKind> phase_end_chime(const TransitionFlags& flags, bool sound_enabled) {
    if (flags.background || flags.skipped || !sound_enabled) return std::nullopt;
    if (flags.finished_was_break) return ChimeKind::BreakDone;
    if (flags.next_is_long_break) return ChimeKind::CycleDone;
    return ChimeKind::FocusDone;
}

TimerState next_state(const TimerState& state, Instant base, const TimerSettings& settings) {
    TimerState next;
    next.intention = state.intention;
    next.focus_minutes = std::nullopt;
    next.is_extension = false;
    if (state.phase == Phase::Break) {
        next.phase = Phase::Focus;
        next.cycle_index = state.cycle_index % 4 + 1;
        if (settings.auto_start_focus) {
            next.status = Running{add_seconds(base, settings.focus_minutes * settings.seconds_per_minute)};
        }
    } else {
        next.phase = Phase::Break;
        next.cycle_index = state.cycle_index;
        if (settings.auto_start_break) {
            const std::uint32_t minutes = next.cycle_index == 4 ? settings.long_break_minutes : settings.break_minutes;
            next.status = Running{add_seconds(base, minutes * settings.seconds_per_minute)};
        }
    }
    return next;
}

Engine::Engine(TimerSettings settings, TimerState state, Clock clock)
    : settings_(bounded_settings(std::move(settings))),
      state_(std::move(state)),
      clock_(std::move(clock)),
      now_(clock_()) {
    // A stored state may hold anything a JSON number or an instant can.
    if (auto* paused = std::get_if<Paused>(&state_.status)) {
        paused->remaining_seconds = bounded_paused_seconds(paused->remaining_seconds);
    }
    bound_running_end();
}

double Engine::longest_phase_seconds() const {
    return std::max(kMaxFocusMinutes * settings_.seconds_per_minute, phase_seconds(state_, settings_));
}

// Not a number or not above 0 is nothing left; more than any phase can last
// is the whole phase again.
double Engine::bounded_paused_seconds(double seconds) const {
    if (std::isnan(seconds) || seconds <= 0.0) return 0.0;
    if (seconds > longest_phase_seconds()) return std::min(phase_seconds(state_, settings_), kMaxPausedSeconds);
    return std::min(seconds, kMaxPausedSeconds);
}

// An end further ahead than any phase can last comes from a clock that was set
// back or from an edited file; counted down as it stands it would show days
// left. The phase starts over from now instead.
void Engine::bound_running_end() {
    auto* running = std::get_if<Running>(&state_.status);
    if (running == nullptr || running->end <= add_seconds(now_, longest_phase_seconds())) return;
    running->end = add_seconds(now_, phase_seconds(state_, settings_));
    events_.emplace_back(StateChanged{});
}

int Engine::advance(bool background) {
    now_ = clock_();
    bound_running_end();
    int completed = 0;
    while (completed < kMaxCompletionsPerAdvance) {
        const auto* running = std::get_if<Running>(&state_.status);
        if (running == nullptr || running->end > now_) break;
        complete_phase(running->end, false, background);
        ++completed;
    }
    if (completed > 0) events_.emplace_back(StateChanged{});
    return completed;
}

void Engine::catch_up(bool background) {
    int completed = 0;
    while (completed < kMaxCatchUpCompletions) {
        const int step = advance(background);
        completed += step;
        if (step < kMaxCompletionsPerAdvance) break;
    }
}

void Engine::complete_phase(Instant at, bool skipped, bool background) {
    if (state_.phase == Phase::Focus && !skipped) {
        if (state_.is_extension) {
            events_.emplace_back(ExtendLastSession{whole_seconds_u32(settings_.seconds_per_minute * kExtensionMinutes)});
        } else {
            // The planned length by the settings of this moment, not the time spent.
            events_.emplace_back(SessionCompleted{SessionRecord{
                at, whole_seconds_u32(phase_minutes(state_, settings_) * settings_.seconds_per_minute), state_.intention}});
        }
    }
    const bool finished_was_break = state_.phase == Phase::Break;
    state_ = next_state(state_, at, settings_);
    // A phase end that is not the latest one due (the phase after it is over
    // too) or lies more than a minute back belongs to a catch-up: at start-up,
    // after a suspend or past the completion limit of one advance. It is
    // completed in background mode, so however many phases a catch-up
    // completes, at most its latest end is announced.
    const auto* next_running = std::get_if<Running>(&state_.status);
    const bool overtaken = next_running != nullptr && next_running->end <= now_;
    const bool long_past = at < add_seconds(now_, -kAnnounceWindowSeconds);
    TransitionFlags flags;
    flags.finished_was_break = finished_was_break;
    flags.next_is_break = state_.phase == Phase::Break;
    flags.skipped = skipped;
    flags.auto_started = is_running(state_);
    flags.background = background || overtaken || long_past;
    flags.next_is_long_break = is_long_break(state_);
    last_transition_ = flags;
    events_.emplace_back(PhaseEnded{flags});
}

std::optional<ChimeKind> Engine::apply(const TimerAction& action) {
    // The pause chime follows what the user saw: a running timer asked to stop,
    // even when the advance below finds that phase already over.
    const bool was_running = is_running(state_);
    // Every phase that is over is completed first, so the action meets the
    // current phase and every session due is recorded.
    catch_up(false);
    return apply_action(action, was_running);
}

std::optional<ChimeKind> Engine::apply_action(const TimerAction& action, bool was_running) {
    return std::visit(
        [this, was_running](const auto& a) -> std::optional<ChimeKind> {
            using A = std::decay_t<decltype(a)>;
            if constexpr (std::is_same_v<A, Toggle>) return toggle(was_running);
            else if constexpr (std::is_same_v<A, Skip>) return skip();
            else if constexpr (std::is_same_v<A, Reset>) return reset();
            else if constexpr (std::is_same_v<A, Undo>) return undo_last();
            else if constexpr (std::is_same_v<A, Extend>) return extend();
            else return set_intention(a.text);
        },
        action);
}

std::optional<ChimeKind> Engine::toggle(bool was_running) {
    if (const auto* running = std::get_if<Running>(&state_.status)) {
        state_.status = Paused{fernlark::remaining_seconds(running->end, now_)};
    } else if (const auto* paused = std::get_if<Paused>(&state_.status)) {
        state_.status = Running{add_seconds(now_, bounded_paused_seconds(paused->remaining_seconds))};
    } else {
        state_.status = Running{add_seconds(now_, phase_seconds(state_, settings_))};
    }
    events_.emplace_back(StateChanged{});
    return was_running ? ChimeKind::Pause : ChimeKind::Start;
}

std::optional<ChimeKind> Engine::skip() {
    undo_ = UndoRecord{state_, add_seconds(now_, kUndoWindowSeconds), UndoKind::Skip};
    complete_phase(now_, true, false);
    events_.emplace_back(StateChanged{});
    return ChimeKind::Control;
}

std::optional<ChimeKind> Engine::reset() {
    // At the start of a cycle there is nothing worth undoing, and an older
    // record would only offer to bring back something the user moved past.
    if (at_cycle_start(state_)) {
        undo_.reset();
    } else {
        undo_ = UndoRecord{state_, add_seconds(now_, kUndoWindowSeconds), UndoKind::Reset};
    }
    state_.phase = Phase::Focus;
    state_.cycle_index = 1;
    state_.status = Idle{};
    state_.is_extension = false;
    state_.focus_minutes = std::nullopt;
    events_.emplace_back(StateChanged{});
    return ChimeKind::Control;
}

std::optional<ChimeKind> Engine::undo_last() {
    std::optional<UndoRecord> record = std::exchange(undo_, std::nullopt);
    if (record && now_ < record->deadline) {
        state_ = std::move(record->saved_state);
        events_.emplace_back(StateChanged{});
        // A restored running phase may have ended during the undo window.
        catch_up(false);
    }
    return ChimeKind::Control;
}

std::optional<ChimeKind> Engine::extend() {
    if (extension_on_offer()) {
        state_.phase = Phase::Focus;
        state_.is_extension = true;
        state_.focus_minutes = std::nullopt;
        state_.status = Running{add_seconds(now_, kExtensionMinutes * settings_.seconds_per_minute)};
        last_transition_.reset();  // withdraws the offer until this extension ends
        events_.emplace_back(StateChanged{});
    }
    return ChimeKind::Start;
}

std::optional<ChimeKind> Engine::set_intention(std::string_view text) {
    std::optional<std::string> intention = clean_intention(text);
    if (intention != state_.intention) {
        state_.intention = std::move(intention);
        events_.emplace_back(StateChanged{});
    }
    return std::nullopt;
}

void Engine::replace_settings(const TimerSettings& settings) {
    TimerSettings incoming = bounded_settings(settings);
    if (incoming == settings_) return;
    settings_ = std::move(incoming);
    if (auto* paused = std::get_if<Paused>(&state_.status)) {
        paused->remaining_seconds = std::min(paused->remaining_seconds, phase_seconds(state_, settings_));
    }
    events_.emplace_back(StateChanged{});
}

std::vector<EngineEvent> Engine::take_events() {
    std::vector<EngineEvent> out(std::make_move_iterator(events_.begin()), std::make_move_iterator(events_.end()));
    events_.clear();
    return out;
}

double Engine::remaining_seconds() const {
    if (const auto* running = std::get_if<Running>(&state_.status)) {
        return fernlark::remaining_seconds(running->end, now_);
    }
    if (const auto* paused = std::get_if<Paused>(&state_.status)) {
        return bounded_paused_seconds(paused->remaining_seconds);
    }
    return phase_seconds(state_, settings_);
}

bool Engine::can_undo() const { return undo_.has_value() && now_ < undo_->deadline; }

bool Engine::extension_on_offer() const {
    if (!last_transition_ || last_transition_->skipped || last_transition_->finished_was_break) return false;
    if (state_.phase != Phase::Break || is_paused(state_)) return false;
    if (is_running(state_)) {
        // The break has run for less than the offer window of real seconds.
        return remaining_seconds() > phase_seconds(state_, settings_) - kExtensionOfferSeconds;
    }
    return true;
}

}  // namespace fernlark

#pragma once
// The timer engine: owns the timer state and moves it through the cycle of
// focus phases and breaks against the wall clock. It does no input or output:
// it reads its clock, changes its state and reports what happened as a queue
// of events that the frame update drains.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/instant.hpp"
#include "model/chime.hpp"
#include "model/session.hpp"
#include "model/settings.hpp"
#include "model/timer_state.hpp"

namespace fernlark {

// ---- Actions -------------------------------------------------------------
struct Toggle {};
struct Skip {};
struct Reset {};
struct Undo {};
struct Extend {};
struct SetIntention {
    std::string text;
};
using TimerAction = std::variant<Toggle, Skip, Reset, Undo, Extend, SetIntention>;

// ---- Events --------------------------------------------------------------
// The six flags of a change of phase, shared by PhaseEnded and LastTransition.
struct TransitionFlags {
    bool finished_was_break = false;
    bool next_is_break = false;
    bool skipped = false;
    bool auto_started = false;
    bool background = false;
    bool next_is_long_break = false;
    bool operator==(const TransitionFlags&) const = default;
};
using LastTransition = TransitionFlags;

struct PhaseEnded {
    TransitionFlags flags;
};
struct SessionCompleted {
    SessionRecord record;
};
struct ExtendLastSession {
    std::uint32_t seconds = 0;
};
struct StateChanged {};
using EngineEvent = std::variant<PhaseEnded, SessionCompleted, ExtendLastSession, StateChanged>;

// The chime that belongs to a phase end, or none (background, skipped, or
// sound off).
std::optional<ChimeKind> phase_end_chime(const TransitionFlags& flags, bool sound_enabled);

// ---- Undo ----------------------------------------------------------------
enum class UndoKind { Skip, Reset };
struct UndoRecord {
    TimerState saved_state;
    Instant deadline;  // 8 real seconds after the skip or reset
    UndoKind kind = UndoKind::Skip;
};

inline constexpr double kUndoWindowSeconds = 8.0;
inline constexpr double kExtensionOfferSeconds = 60.0;
inline constexpr std::uint32_t kExtensionMinutes = 5;
inline constexpr int kMaxCompletionsPerAdvance = 256;
// A catch-up (before an action, at start-up) goes on advancing until nothing
// is due, but stops after this many completions: at the usual lengths that is
// more than four years of auto-started phases, and it bounds the events one
// call can queue when the clock has run wild.
inline constexpr int kMaxCatchUpCompletions = 256 * kMaxCompletionsPerAdvance;
// A phase end further in the past than this is completed without announcing
// it: nobody is waiting for a chime about a phase that ended long ago.
inline constexpr double kAnnounceWindowSeconds = 60.0;

// The longest time a paused phase may hold, whatever the settings: the
// longest phase the limited settings can make at the largest time scale
// (about 7.6 years), so a resume always yields an end instant well inside
// the instant's range. The engine bounds it further by its settings.
inline constexpr double kMaxPausedSeconds = kMaxFocusMinutes * kMaxSecondsPerMinute;

// The phase after `state`, started automatically from `base` when its
// auto-start setting is on. Keeps the intention; clears focus_minutes and
// is_extension.
TimerState next_state(const TimerState& state, Instant base, const TimerSettings& settings);

class Engine {
public:
    Engine(TimerSettings settings, TimerState state, Clock clock);

    // Completes every phase whose end has been reached (at most 256 per call)
    // and returns how many it completed. Only the latest phase end that is
    // due, and only when it lies at most a minute in the past, can be
    // announced; every other one is completed in background mode.
    int advance(bool background);

    // Advances until no phase end is due any more (or kMaxCatchUpCompletions
    // were completed), so the state is the current phase again.
    void catch_up(bool background);

    // Advances (background false), then carries out the action. Returns the
    // chime to play; the caller sends it only when sound is enabled.
    std::optional<ChimeKind> apply(const TimerAction& action);

    // Takes the new settings when they differ from the engine's copy; a paused
    // phase is shortened to its new length.
    void replace_settings(const TimerSettings& settings);

    // Removes and returns every queued event, in order.
    std::vector<EngineEvent> take_events();

    const TimerSettings& settings() const { return settings_; }
    const TimerState& state() const { return state_; }
    Instant now() const { return now_; }
    const std::optional<UndoRecord>& undo() const { return undo_; }
    const std::optional<LastTransition>& last_transition() const { return last_transition_; }

    // Remaining seconds of the current phase: end − now for a running phase,
    // the stored time for a paused one, the full length when idle.
    double remaining_seconds() const;
    // True while an undo record exists and now is strictly before its deadline.
    bool can_undo() const;
    bool extension_on_offer() const;

private:
    void complete_phase(Instant at, bool skipped, bool background);
    // The longest a phase may still last: 240 scaled minutes, or the current
    // phase's own length when a stored focus length makes it longer.
    double longest_phase_seconds() const;
    double bounded_paused_seconds(double seconds) const;
    void bound_running_end();
    std::optional<ChimeKind> apply_action(const TimerAction& action, bool was_running);
    std::optional<ChimeKind> toggle(bool was_running);
    std::optional<ChimeKind> skip();
    std::optional<ChimeKind> reset();
    std::optional<ChimeKind> undo_last();
    std::optional<ChimeKind> extend();
    std::optional<ChimeKind> set_intention(std::string_view text);

    TimerSettings settings_;
    TimerState state_;
    Clock clock_;
    Instant now_;
    std::optional<UndoRecord> undo_;
    std::optional<LastTransition> last_transition_;
    std::deque<EngineEvent> events_;
};

}  // namespace fernlark

#pragma once
// Number and time texts shared by the pages, the window title and the tray.
#include <cstdint>
#include <string>

#include "common/instant.hpp"
#include "model/settings.hpp"
#include "model/timer_state.hpp"

namespace fernlark {

// "1 session" / "{} sessions" (0 takes the plural); Dutch "sessie"/"sessies".
std::string format_sessions(Language language, std::uint64_t n);
// "{} of {} sessions" against a weekly goal; a goal of 1 takes the singular.
std::string format_sessions_of_goal(Language language, std::uint64_t sessions, std::uint64_t goal);
// "{} min" below an hour, then "{} h" or "{} h {} min" (Dutch "u").
std::string format_minutes(Language language, std::uint64_t minutes);
// "1 day" / "{} days"; Dutch "dag"/"dagen".
std::string format_days(Language language, std::uint64_t n);

// Seconds rounded up to whole seconds (negative → 0, saturating).
std::uint64_t ceil_seconds(double seconds);
// "{}:{:02}" of whole minutes and the seconds left over: 25:00, 4:07, 105:00.
std::string format_clock(std::uint64_t whole_seconds);

// A time in words as a screen reader says it well: "24 minutes 59 seconds
// remaining", "1 minute remaining", "0 seconds remaining" (Dutch "Nog …").
std::string remaining_in_words(Language language, std::uint64_t whole_seconds);

// Remaining seconds of the current phase as every view shows them: end − now
// for a running phase (whole milliseconds, never below 0), the stored time
// for a paused one (never below 0), the full phase length when idle.
double displayed_remaining_seconds(const TimerState& state, const TimerSettings& settings, Instant now);
// Whether a running focus phase is shown in whole minutes (Show Seconds off).
bool counts_whole_minutes(const TimerState& state, const TimerSettings& settings);
// The remaining time as the status line shows it, in whole seconds: whole
// minutes (× 60, rounded up) while counting whole minutes, else whole seconds
// rounded up. Panels get this, so they change when the window's text does.
std::uint64_t shown_remaining_seconds(const TimerState& state, const TimerSettings& settings, Instant now);

// The short text that stands for the timer outside the window: "Fernlark"
// when idle, "Focus Time · 24:59" running, "Focus Time · 25:00 (Paused)".
std::string status_line(const TimerState& state, const TimerSettings& settings, Instant now, Language language);
// The window title for a status line: "Fernlark", or "{line} – Fernlark".
std::string window_title(const std::string& status_line);

// The phase label by precedence: long break, extra focus, break, focus.
const char* phase_label(const TimerState& state, Language language);

}  // namespace fernlark

/*
 * Turns timer state and counts into the text shown to the user in the chosen language. Fractional
 * seconds are rounded up to whole units first, then placed into templates from the texts module.
 * The status line and the numeric remaining time share the same source of seconds and the same
 * test for whole-minute display, so they switch between minutes and seconds together. The
 * functions keep no state; the current time is passed in by the caller.
 */
#include "text/format.hpp"

#include <cmath>
#include <limits>

#include "model/phase_length.hpp"
#include "text/texts.hpp"

namespace fernlark {

std::string format_sessions(Language language, std::uint64_t n) {
    // One has its own text, without a placeholder; zero uses the plural.
    if (n == 1) return texts::kOneSession(language);
    return fill(texts::kSessions(language), {std::to_string(n)});
}

std::string format_sessions_of_goal(Language language, std::uint64_t sessions, std::uint64_t goal) {
    // The goal decides between singular and plural here, not the sessions done, so 3 of 1 takes
    // the singular form.
    if (goal == 1) return fill(texts::kOfOneSession(language), {std::to_string(sessions)});
    return fill(texts::kOfSessions(language), {std::to_string(sessions), std::to_string(goal)});
}

// Zero minutes still gives the minutes text, and full hours drop the minutes part: 120 gives 2
// hours, 135 gives 2 hours and 15 minutes.
std::string format_minutes(Language language, std::uint64_t minutes) {
    if (minutes < 60) return fill(texts::kMinutes(language), {std::to_string(minutes)});
    const std::uint64_t h = minutes / 60;
    const std::uint64_t r = minutes % 60;
    if (r == 0) return fill(texts::kHours(language), {std::to_string(h)});
    return fill(texts::kHoursMinutes(language), {std::to_string(h), std::to_string(r)});
}

std::string format_days(Language language, std::uint64_t n) {
    if (n == 1) return texts::kOneDay(language);
    return fill(texts::kDays(language), {std::to_string(n)});
}

// Rounding up keeps 0.2 seconds visible as 1, so zero appears only once the time has run out. NaN
// and negative values give 0.
std::uint64_t ceil_seconds(double seconds) {
    if (std::isnan(seconds) || seconds <= 0.0) return 0;
    const double up = std::ceil(seconds);
    // This literal rounds to 2^64 as a double, the first value that does not fit. Converting it or
    // anything larger, infinity included, would be undefined, so it is capped.
    if (up >= 18446744073709551615.0) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(up);
}

// Minutes are not split into hours: 3725 seconds gives 62:05.
std::string format_clock(std::uint64_t whole_seconds) {
    const std::uint64_t s = whole_seconds % 60;
    std::string out = std::to_string(whole_seconds / 60);
    out += ':';
    out += static_cast<char>('0' + s / 10);
    out += static_cast<char>('0' + s % 10);
    return out;
}

std::string remaining_in_words(Language language, std::uint64_t whole_seconds) {
    const std::uint64_t minutes = whole_seconds / 60;
    const std::uint64_t seconds = whole_seconds % 60;
    std::string words;
    if (minutes > 0) {
        words = minutes == 1 ? texts::kOneMinute(language) : fill(texts::kMinutesWord(language), {std::to_string(minutes)});
    }
    // Zero seconds are named only when there are no minutes either, so 120 has just a minutes part
    // but 0 still yields a phrase.
    if (seconds > 0 || minutes == 0) {
        if (!words.empty()) words += ' ';
        words += seconds == 1 ? texts::kOneSecond(language) : fill(texts::kSecondsWord(language), {std::to_string(seconds)});
    }
    return fill(texts::kRemaining(language), {words});
}

double displayed_remaining_seconds(const TimerState& state, const TimerSettings& settings, Instant now) {
    if (const auto* running = std::get_if<Running>(&state.status)) return remaining_seconds(running->end, now);
    if (const auto* paused = std::get_if<Paused>(&state.status)) {
        const double r = paused->remaining_seconds;
        return (std::isnan(r) || r < 0.0) ? 0.0 : r;
    }
    // An idle timer shows the full length of its phase.
    return phase_seconds(state, settings);
}

// Breaks and paused timers count in seconds even when show_seconds is off.
bool counts_whole_minutes(const TimerState& state, const TimerSettings& settings) {
    return is_running(state) && state.phase == Phase::Focus && !settings.show_seconds;
}

std::uint64_t shown_remaining_seconds(const TimerState& state, const TimerSettings& settings, Instant now) {
    const double remaining = displayed_remaining_seconds(state, settings, now);
    if (!counts_whole_minutes(state, settings)) return ceil_seconds(remaining);
    const std::uint64_t minutes = ceil_seconds(remaining / 60.0);
    // With 61 seconds left, minutes is 2 and the result 120. The limit is tested before
    // multiplying, because an unsigned product would wrap to a small number.
    return minutes > std::numeric_limits<std::uint64_t>::max() / 60 ? std::numeric_limits<std::uint64_t>::max() : minutes * 60;
}

const char* phase_label(const TimerState& state, Language language) {
    // Must come before the plain break test, which would otherwise claim a long break too.
    if (is_long_break(state)) return texts::kLongBreak(language);
    if (state.phase == Phase::Focus && state.is_extension) return texts::kExtraFocus(language);
    if (state.phase == Phase::Break) return texts::kBreakTime(language);
    return texts::kFocusTime(language);
}

std::string status_line(const TimerState& state, const TimerSettings& settings, Instant now, Language language) {
    // The bare application name also serves as a signal: window_title compares against it to avoid
    // adding the name twice.
    if (is_idle(state)) return texts::kAppName;
    const double remaining = displayed_remaining_seconds(state, settings, now);
    const char* label = phase_label(state, language);
    if (counts_whole_minutes(state, settings)) {
        // Rounded up as in shown_remaining_seconds, so 1441 seconds still reads as 25 minutes.
        const std::uint64_t minutes = ceil_seconds(remaining / 60.0);
        return fill("{} \u00B7 {}", {label, fill(texts::kMinutes(language), {std::to_string(minutes)})});
    }
    const std::string time = format_clock(ceil_seconds(remaining));
    if (is_running(state)) return fill("{} \u00B7 {}", {label, time});
    return fill("{} \u00B7 {} ({})", {label, time, texts::kPausedMarker(language)});
}

std::string window_title(const std::string& line) {
    if (line == texts::kAppName) return line;
    return line + " \u2013 Fernlark";
}

}  // namespace fernlark

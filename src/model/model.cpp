#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <stdlib.h>
#include <string>

#include "common/unicode.hpp"
#include "model/phase_length.hpp"
#include "model/session.hpp"
#include "model/settings.hpp"

namespace fernlark {
namespace {

std::uint32_t limit(std::uint32_t value, std::uint32_t max) { return std::clamp<std::uint32_t>(value, 1, max); }

}  // namespace

TimerSettings limit_settings(TimerSettings s) {
    s.focus_minutes = limit(s.focus_minutes, kMaxFocusMinutes);
    s.break_minutes = limit(s.break_minutes, kMaxBreakMinutes);
    s.long_break_minutes = limit(s.long_break_minutes, kMaxLongBreakMinutes);
    s.weekly_goal = limit(s.weekly_goal, kMaxWeeklyGoal);
    return s;
}

double bound_time_scale(double seconds_per_minute) {
    if (std::isnan(seconds_per_minute) || !(seconds_per_minute > 0.0)) return kDefaultSecondsPerMinute;
    return std::clamp(seconds_per_minute, kMinSecondsPerMinute, kMaxSecondsPerMinute);
}

double parse_time_scale(std::optional<std::string_view> text) {
    if (!text || text->empty() || !is_valid_utf8(*text)) return kDefaultSecondsPerMinute;
    // strtod also takes leading blanks, hexadecimal forms and the words inf,
    // infinity and nan; the whole text must be a plain decimal number.
    const std::string s(*text);
    if (std::isspace(static_cast<unsigned char>(s.front()))) return kDefaultSecondsPerMinute;
    if (s.find_first_of("xX") != std::string::npos) return kDefaultSecondsPerMinute;
    if (s.find_first_of("0123456789") == std::string::npos) return kDefaultSecondsPerMinute;
    // Always read with the "C" decimal point, whatever locale the process runs in.
    const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    if (c_locale == static_cast<locale_t>(0)) return kDefaultSecondsPerMinute;
    char* end = nullptr;
    const double value = strtod_l(s.c_str(), &end, c_locale);
    freelocale(c_locale);
    if (end != s.c_str() + s.size()) return kDefaultSecondsPerMinute;
    // An overflowing text ("1e400") reads as infinity and is clamped like any
    // other huge value.
    return bound_time_scale(value);
}

Language resolve_language(Language choice, std::string_view preferred) {
    if (choice != Language::System) return choice;
    if (preferred.size() >= 2 && std::tolower(static_cast<unsigned char>(preferred[0])) == 'n' &&
        std::tolower(static_cast<unsigned char>(preferred[1])) == 'l') {
        return Language::Dutch;
    }
    return Language::English;
}

std::uint32_t phase_minutes(const TimerState& state, const TimerSettings& settings) {
    if (state.phase == Phase::Break) {
        return state.cycle_index == 4 ? settings.long_break_minutes : settings.break_minutes;
    }
    if (state.is_extension) return 5;
    return state.focus_minutes.value_or(settings.focus_minutes);
}

double phase_seconds(const TimerState& state, const TimerSettings& settings) {
    return static_cast<double>(phase_minutes(state, settings)) * settings.seconds_per_minute;
}

void append_session(SessionHistory& history, SessionRecord record) {
    // A history read from a file may be unsorted; it is put in order the
    // first time a session is added. Checking first keeps the usual case linear.
    history.push_back(std::move(record));
    const auto earlier = [](const SessionRecord& a, const SessionRecord& b) { return a.completed_at < b.completed_at; };
    if (!std::is_sorted(history.begin(), history.end(), earlier)) {
        std::stable_sort(history.begin(), history.end(), earlier);
    }
}

}  // namespace fernlark

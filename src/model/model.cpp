#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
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

double parse_time_scale(std::optional<std::string_view> text) {
    constexpr double kDefault = 60.0;
    if (!text || text->empty() || !is_valid_utf8(*text)) return kDefault;
    // strtod accepts leading blanks and hexadecimal forms; the whole text must
    // be a plain decimal number.
    const std::string s(*text);
    if (std::isspace(static_cast<unsigned char>(s.front()))) return kDefault;
    if (s.find_first_of("xX") != std::string::npos) return kDefault;
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size()) return kDefault;
    if (std::isnan(value) || !(value > 0.0)) return kDefault;
    return std::clamp(value, kMinSecondsPerMinute, kMaxSecondsPerMinute);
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

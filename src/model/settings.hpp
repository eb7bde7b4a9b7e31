#pragma once
// The user's settings and the display language.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fernlark {

enum class Language { System, English, Dutch };

struct TimerSettings {
    std::uint32_t focus_minutes = 25;       // 1..240
    std::uint32_t break_minutes = 5;        // 1..60
    std::uint32_t long_break_minutes = 15;  // 1..60
    std::uint32_t weekly_goal = 16;         // 1..60
    bool auto_start_break = false;
    bool auto_start_focus = false;
    bool sound_enabled = true;
    bool notifications_enabled = true;
    bool show_seconds = true;
    bool close_to_tray = false;
    std::string user_name;
    Language language = Language::System;
    // Never stored: the time scale, filled in whenever a settings value is made.
    double seconds_per_minute = 60.0;

    bool operator==(const TimerSettings&) const = default;
};

inline constexpr std::uint32_t kMaxFocusMinutes = 240;
inline constexpr std::uint32_t kMaxBreakMinutes = 60;
inline constexpr std::uint32_t kMaxLongBreakMinutes = 60;
inline constexpr std::uint32_t kMaxWeeklyGoal = 60;

// The four numbers limited: 0 becomes 1, above the maximum becomes the maximum.
TimerSettings limit_settings(TimerSettings settings);

// Bounds on the time scale so every end instant the engine computes stays
// representable (nanosecond instants reach the year 2262): a phase of at most
// 240 scaled minutes then lasts at most about 7.6 years. At the low end one
// minute still lasts a whole millisecond, the resolution of end instants, so
// a chain of auto-started phases always moves forward in time instead of
// completing zero-length phases over and over.
inline constexpr double kMinSecondsPerMinute = 1e-3;
inline constexpr double kMaxSecondsPerMinute = 1e6;
inline constexpr double kDefaultSecondsPerMinute = 60.0;

// A time scale made safe: NaN or a value not above 0 becomes 60, anything
// else is clamped to the bounds above.
double bound_time_scale(double seconds_per_minute);

// The time scale from the text of FERNLARK_SECONDS_PER_MINUTE (nullopt when
// unset): the whole text must parse as a decimal number above 0, else 60
// ("inf" and "nan" are not decimal numbers). Values outside the bounds above
// are clamped to them.
double parse_time_scale(std::optional<std::string_view> text);

// english → english, dutch → dutch; system → dutch when the first preferred
// UI language (e.g. "nl-NL", "nl_BE.UTF-8") starts with "nl" in any case,
// otherwise english.
Language resolve_language(Language choice, std::string_view first_preferred_language);

}  // namespace fernlark

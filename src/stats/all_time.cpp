#include "stats/all_time.hpp"

#include <algorithm>
#include <cmath>


namespace fernlark {

using namespace std::chrono;

AllTimeFigures all_time_figures(const StatsSnapshot& snapshot) {
    AllTimeFigures figures;
    figures.sessions = static_cast<std::uint32_t>(snapshot.sessions.size());

    // The per-day minutes already hold each session's whole minutes, so
    // their sum equals the sum over the sessions (also when it wraps).
    std::uint32_t total_minutes = 0;
    for (const auto& [date, minutes] : snapshot.minutes_per_day) total_minutes += minutes;
    figures.focus_hours = total_minutes / 60;

    std::uint32_t full_cycle_days = 0;
    std::uint32_t week_total = 0;
    sys_days current_week{};
    bool in_week = false;
    for (const auto& [date, sessions] : snapshot.sessions_per_day) {
        figures.best_day = std::max(figures.best_day, sessions);
        if (sessions >= 4) ++full_cycle_days;
        // The map is ordered, so the days of one week come together.
        const sys_days day{date};
        const sys_days week = day - (weekday{day} - Monday);  // week_start, without the round trip
        if (!in_week || week != current_week) {
            current_week = week;
            week_total = 0;
            in_week = true;
        }
        week_total += sessions;
        figures.best_week = std::max(figures.best_week, week_total);
    }

    const std::size_t days_with_sessions = snapshot.sessions_per_day.size();
    if (days_with_sessions > 0) {
        const double percent = 100.0 * full_cycle_days / static_cast<double>(days_with_sessions);
        figures.full_cycle_percent = static_cast<std::uint32_t>(std::trunc(std::clamp(percent, 0.0, 4294967295.0)));
    }
    return figures;
}

}  // namespace fernlark

/*
 * Sums the per-day counts over Monday-to-Sunday weeks and measures a week's total against a goal.
 * This week and last week both start from the Monday of the snapshot's date.
 */
#include "stats/weeks.hpp"

#include <algorithm>

namespace fernlark {

using namespace std::chrono;

year_month_day week_start(year_month_day date) {
    const sys_days day{date};
    // Subtracting weekdays wraps modulo 7 and gives 0 to 6 days, so a Sunday goes back 6 days to
    // its Monday.
    return year_month_day{day - (weekday{day} - Monday)};
}

std::uint32_t week_sessions(const StatsSnapshot& snapshot, year_month_day monday) {
    const year_month_day end{sys_days{monday} + days{7}};
    std::uint32_t total = 0;
    for (auto it = snapshot.sessions_per_day.lower_bound(monday); it != snapshot.sessions_per_day.end() && it->first < end;
         ++it) {
        total += it->second;
    }
    return total;
}

std::uint32_t this_week_sessions(const StatsSnapshot& snapshot) {
    return week_sessions(snapshot, week_start(snapshot.built_at.date));
}

std::uint32_t last_week_sessions(const StatsSnapshot& snapshot) {
    return week_sessions(snapshot, year_month_day{sys_days{week_start(snapshot.built_at.date)} - days{7}});
}

WeeklyGoalStatus weekly_goal_status(std::uint32_t sessions_this_week, std::uint32_t weekly_goal) {
    WeeklyGoalStatus status;
    // The divisor is at least 1, so a goal of 0 with 3 sessions gives 3.0; progress is not capped
    // at 1.
    status.progress = static_cast<double>(sessions_this_week) / static_cast<double>(std::max<std::uint32_t>(weekly_goal, 1));
    status.reached = sessions_this_week >= weekly_goal;
    // The unsigned subtraction runs only below the goal, where it cannot wrap.
    status.remaining = status.reached ? 0 : weekly_goal - sessions_this_week;
    return status;
}

}  // namespace fernlark

#pragma once
// Weeks run from Monday to Sunday in local calendar days.
#include <chrono>
#include <cstdint>

#include "stats/snapshot.hpp"

namespace fernlark {

// The Monday on or before `date`.
std::chrono::year_month_day week_start(std::chrono::year_month_day date);

// Sessions on `monday` and the six days after it.
std::uint32_t week_sessions(const StatsSnapshot& snapshot, std::chrono::year_month_day monday);

// The week of today, including its days after today.
std::uint32_t this_week_sessions(const StatsSnapshot& snapshot);
std::uint32_t last_week_sessions(const StatsSnapshot& snapshot);

struct WeeklyGoalStatus {
    double progress = 0.0;       // sessions / max(goal, 1); may exceed 1
    std::uint32_t remaining = 0;  // sessions still to go, 0 once reached
    bool reached = false;
};

WeeklyGoalStatus weekly_goal_status(std::uint32_t sessions_this_week, std::uint32_t weekly_goal);

}  // namespace fernlark

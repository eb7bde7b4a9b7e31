#pragma once
// Sessions per day for the week ending today, for the bar chart.
#include <array>
#include <chrono>
#include <cstdint>

#include "stats/snapshot.hpp"

namespace fernlark {

struct DayBar {
    std::chrono::year_month_day date;
    std::uint32_t sessions = 0;

    bool operator==(const DayBar&) const = default;
};

// Oldest first: entry 0 is six days ago, entry 6 is today.
std::array<DayBar, 7> last_seven_days(const StatsSnapshot& snapshot);

}  // namespace fernlark

#pragma once
// Records over the whole history.
#include <cstdint>

#include "stats/snapshot.hpp"

namespace fernlark {

struct AllTimeFigures {
    std::uint32_t sessions = 0;
    std::uint32_t focus_hours = 0;         // whole hours of the sessions' whole minutes
    std::uint32_t best_day = 0;            // most sessions on one day
    std::uint32_t best_week = 0;           // most sessions in one Monday-to-Sunday week
    std::uint32_t full_cycle_percent = 0;  // share of days with sessions that had four or more

    bool operator==(const AllTimeFigures&) const = default;
};

AllTimeFigures all_time_figures(const StatsSnapshot& snapshot);

}  // namespace fernlark

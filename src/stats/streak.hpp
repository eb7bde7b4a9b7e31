#pragma once
// The focus streak: consecutive local days with a session, where shields
// forgive missed days.
#include <cstdint>

#include "stats/snapshot.hpp"

namespace fernlark {

struct StreakInfo {
    std::uint32_t current = 0;  // days
    std::uint32_t best = 0;     // days
    std::uint32_t shields = 1;  // 0 to 3

    bool operator==(const StreakInfo&) const = default;
};

StreakInfo compute_streak(const StatsSnapshot& snapshot);

}  // namespace fernlark

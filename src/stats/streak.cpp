#include "stats/streak.hpp"

#include <algorithm>

namespace fernlark {

using namespace std::chrono;

namespace {

constexpr std::uint32_t kMaxShields = 3;

void hit(StreakInfo& streak) {
    ++streak.current;
    streak.best = std::max(streak.best, streak.current);
    if (streak.current == 7 || streak.current == 30 || streak.current == 100) {
        streak.shields = std::min(streak.shields + 1, kMaxShields);
    }
}

void miss(StreakInfo& streak) {
    if (streak.current == 0) return;  // no shield is spent outside a streak
    if (streak.shields > 0) --streak.shields;
    else streak.current = 0;
}

}  // namespace

StreakInfo compute_streak(const StatsSnapshot& snapshot) {
    StreakInfo streak;
    const DayMap& days_with_sessions = snapshot.sessions_per_day;
    const sys_days today{snapshot.built_at.date};
    if (days_with_sessions.empty() || sys_days{days_with_sessions.begin()->first} > today) return streak;

    // Walk the calendar days before today alongside the ordered days with
    // sessions, so each day costs a comparison instead of a look-up.
    auto next = days_with_sessions.begin();
    sys_days next_day{next->first};
    for (sys_days day = next_day; day < today; day += days{1}) {
        if (next != days_with_sessions.end() && next_day == day) {
            hit(streak);
            if (++next != days_with_sessions.end()) next_day = sys_days{next->first};
        } else {
            miss(streak);
        }
    }
    // Today counts once it has a session; a day in progress never breaks it.
    if (next != days_with_sessions.end() && next_day == today) hit(streak);
    return streak;
}

}  // namespace fernlark

#pragma once
// The session history in local calendar days. Built only when the history
// or the local date changes; every statistics figure is a pure function of it.
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/session.hpp"
#include "stats/local_date_time.hpp"

namespace fernlark {

struct LocalSession {
    std::chrono::year_month_day date;        // local date of completed_at
    std::chrono::nanoseconds time{0};        // local time of day of completed_at
    std::uint32_t duration_seconds = 0;
    std::optional<std::string> intention;

    bool operator==(const LocalSession&) const = default;
};

// Local date → count. Only days with at least one session are present.
using DayMap = std::map<std::chrono::year_month_day, std::uint32_t>;

struct StatsSnapshot {
    std::vector<LocalSession> sessions;  // in the order of the history
    DayMap sessions_per_day;
    DayMap minutes_per_day;  // whole minutes of each session, summed per day
    LocalDateTime built_at;  // "today" is built_at.date

    // Set by build_snapshot when no session's local date-time lies two days
    // or more before that of an earlier session (true of any history kept in
    // time order). Lets recent_intentions stop scanning backwards early;
    // leave false for snapshots made by hand.
    bool nearly_in_time_order = false;
};

// Converts every record with `to_local` (the zone's offset at each instant).
StatsSnapshot build_snapshot(const SessionHistory& records, const LocalDateTime& built_at, const ToLocal& to_local);

// The same with the operating system's local zone.
StatsSnapshot build_snapshot(const SessionHistory& records, const LocalDateTime& built_at);

// Look-ups for one day; absent days read as 0.
std::uint32_t sessions_on(const StatsSnapshot& snapshot, std::chrono::year_month_day date);
std::uint32_t minutes_on(const StatsSnapshot& snapshot, std::chrono::year_month_day date);
std::uint32_t today_sessions(const StatsSnapshot& snapshot);
std::uint32_t today_minutes(const StatsSnapshot& snapshot);

}  // namespace fernlark

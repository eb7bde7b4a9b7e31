/*
 * Turns the session history into local calendar days in one pass: each record is converted,
 * appended to the session list and added to both per-day maps, while the order flag is worked out
 * alongside. The look-ups then read those maps, and today's figures use the date stored at build
 * time, not the clock.
 */
#include "stats/snapshot.hpp"

#include <algorithm>

#include "stats/local_time.hpp"

namespace fernlark {

using namespace std::chrono;

namespace {

// Adds to the entry for `date`. Histories come in time order, so the entry
// touched last is nearly always the one wanted again.
void add_to_day(DayMap& map, DayMap::iterator& last, year_month_day date, std::uint32_t amount) {
    // try_emplace leaves an existing entry's total alone, so a date met again out of order keeps
    // adding up. Inserting into a std::map invalidates no iterators, so `last` stays usable
    // between calls.
    if (last == map.end() || last->first != date) last = map.try_emplace(date, 0).first;
    last->second += amount;
}

std::uint32_t lookup(const DayMap& map, year_month_day date) {
    const auto it = map.find(date);
    return it == map.end() ? 0 : it->second;
}

}  // namespace

StatsSnapshot build_snapshot(const SessionHistory& records, const LocalDateTime& built_at, const ToLocal& to_local) {
    StatsSnapshot snapshot;
    snapshot.sessions.reserve(records.size());
    auto last_count = snapshot.sessions_per_day.end();
    auto last_minutes = snapshot.minutes_per_day.end();
    constexpr nanoseconds kSlack = days{2};
    nanoseconds latest = nanoseconds::min();  // latest local reading so far
    bool nearly_in_order = true;
    for (const SessionRecord& record : records) {
        const LocalDateTime local = to_local(record.completed_at);
        snapshot.sessions.push_back(LocalSession{local.date, local.time_of_day, record.duration_seconds, record.intention});
        add_to_day(snapshot.sessions_per_day, last_count, local.date, 1);
        // Seconds are cut to minutes per session, before summing: two sessions of 90 s on one day
        // give 1 + 1 = 2 minutes, not 3.
        add_to_day(snapshot.minutes_per_day, last_minutes, local.date, record.duration_seconds / 60);

        // Compared with the latest reading so far, not the previous one: noon on the 5th, 4th and
        // 3rd steps back one day at a time, yet the third lies two days behind the first and
        // clears the flag.
        const nanoseconds at = local_since_epoch(local);
        // Unsigned difference: exact for at <= latest, and cannot overflow.
        if (at <= latest && static_cast<std::uint64_t>(latest.count()) - static_cast<std::uint64_t>(at.count()) >=
                                static_cast<std::uint64_t>(kSlack.count())) {
            nearly_in_order = false;
        }
        latest = std::max(latest, at);
    }
    snapshot.built_at = built_at;
    snapshot.nearly_in_time_order = nearly_in_order;
    return snapshot;
}

StatsSnapshot build_snapshot(const SessionHistory& records, const LocalDateTime& built_at) {
    // A new converter for each build re-reads TZ and starts with an empty day cache.
    return build_snapshot(records, built_at, SystemLocalZone{});
}

std::uint32_t sessions_on(const StatsSnapshot& snapshot, year_month_day date) {
    return lookup(snapshot.sessions_per_day, date);
}

std::uint32_t minutes_on(const StatsSnapshot& snapshot, year_month_day date) {
    return lookup(snapshot.minutes_per_day, date);
}

std::uint32_t today_sessions(const StatsSnapshot& snapshot) { return sessions_on(snapshot, snapshot.built_at.date); }

std::uint32_t today_minutes(const StatsSnapshot& snapshot) { return minutes_on(snapshot, snapshot.built_at.date); }

}  // namespace fernlark

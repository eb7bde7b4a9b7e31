#pragma once
// Local time from the operating system's zone database (honours TZ). The
// offset is taken at each instant, so a summer instant keeps its summer
// offset whatever the season is now.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "common/instant.hpp"
#include "stats/local_date_time.hpp"

namespace fernlark {

// The local zone's offset from UTC at `instant` (east positive).
std::chrono::seconds system_utc_offset(Instant instant);

// The local reading of one instant. Re-reads TZ first, so it is meant for
// single conversions; use SystemLocalZone for many.
LocalDateTime to_local(Instant instant);

// The local reading of the clock's `now`, as handed to build_snapshot.
LocalDateTime local_now(Instant now);

// The instant at which the local clock reads `date` `time_of_day`; nullopt
// when that reading does not exist (skipped by a change to summer time) or
// exists twice (repeated by the change back).
std::optional<Instant> from_local(std::chrono::year_month_day date, std::chrono::nanoseconds time_of_day);

// "HH:MM" of the local clock at `instant`, minutes truncated ("09:05").
std::string format_local_hh_mm(Instant instant);

// A converter for many instants (usable as a ToLocal). The zone database is
// asked once at each end of every UTC day met; when both ends have the same
// offset the whole day uses it, otherwise each instant of that day is asked
// on its own. Assumes no zone changes its offset and back within one day.
class SystemLocalZone {
public:
    SystemLocalZone();  // re-reads TZ
    LocalDateTime operator()(Instant instant);

private:
    std::int64_t cached_day_ = INT64_MIN;  // UTC day number of the cache
    bool day_has_change_ = false;
    std::chrono::seconds day_offset_{0};
};

}  // namespace fernlark

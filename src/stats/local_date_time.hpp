#pragma once
// A reading of the local clock: calendar date and time of day, and the pure
// arithmetic that turns a UTC instant plus the zone's offset into one.
#include <chrono>
#include <cstdint>
#include <functional>

#include "common/instant.hpp"

namespace fernlark {

struct LocalDateTime {
    std::chrono::year_month_day date;
    std::chrono::nanoseconds time_of_day{0};  // since local midnight, in [0, 24 h)

    auto operator<=>(const LocalDateTime&) const = default;
};

// Turns a UTC instant into the local date and time of day. The system's
// implementation is in stats/local_time.hpp; tests may pass fixed offsets.
using ToLocal = std::function<LocalDateTime(Instant)>;

// The local reading of `instant` shifted by `offset` (east of UTC positive).
LocalDateTime local_date_time(Instant instant, std::chrono::seconds offset);

// A converter with one offset for every instant (UTC is an offset of 0).
ToLocal fixed_offset(std::chrono::seconds offset);

// A local date-time as one number: nanoseconds since 1970-01-01 00:00 local,
// so that local readings can be compared and moved by plain durations.
std::chrono::nanoseconds local_since_epoch(const LocalDateTime& local);
LocalDateTime local_from_epoch(std::chrono::nanoseconds since_epoch);

}  // namespace fernlark

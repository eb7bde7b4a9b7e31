#pragma once
// UTC instants with nanosecond resolution, and the two conversions between
// seconds (64-bit float) and instants that every timer rule relies on.
#include <chrono>
#include <cstdint>
#include <functional>

namespace fernlark {

using Nanoseconds = std::chrono::nanoseconds;
using Instant = std::chrono::sys_time<Nanoseconds>;

// A clock is any function returning the current UTC instant; tests inject
// fixed or simulated ones.
using Clock = std::function<Instant()>;

// The system's UTC clock at its full precision.
Instant system_now();

// Seconds → whole milliseconds, rounded half away from zero. NaN counts as 0,
// values beyond the 64-bit range saturate.
std::int64_t seconds_to_millis(double seconds);

// base + seconds, through whole milliseconds (seconds_to_millis). Saturates at
// the ends of the instant's range instead of wrapping.
Instant add_seconds(Instant base, double seconds);

// end − now as whole milliseconds (truncated towards zero) / 1000, never < 0.
double remaining_seconds(Instant end, Instant now);

}  // namespace fernlark

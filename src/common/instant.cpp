/*
 * Converts between floating-point seconds and nanosecond instants, with whole milliseconds as the
 * common step. Out-of-range results are clamped rather than wrapped, because signed overflow would
 * be undefined.
 */
#include "common/instant.hpp"

#include <cmath>
#include <limits>

namespace fernlark {

Instant system_now() {
    return std::chrono::time_point_cast<Nanoseconds>(std::chrono::system_clock::now());
}

std::int64_t seconds_to_millis(double seconds) {
    if (std::isnan(seconds)) return 0;
    const double ms = std::round(seconds * 1000.0);  // std::round: halves away from zero
    constexpr double lo = static_cast<double>(std::numeric_limits<std::int64_t>::min());
    // The 64-bit maximum has no exact double and rounds up to 2^63. The >= test below therefore
    // catches that value too, which the final cast could not represent.
    constexpr double hi = static_cast<double>(std::numeric_limits<std::int64_t>::max());
    if (ms <= lo) return std::numeric_limits<std::int64_t>::min();
    if (ms >= hi) return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(ms);
}

Instant add_seconds(Instant base, double seconds) {
    const std::int64_t ms = seconds_to_millis(seconds);
    // Work in nanoseconds with overflow checks so a huge offset saturates.
    constexpr std::int64_t kNsPerMs = 1'000'000;
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    std::int64_t delta_ns;
    // For example, 10^13 ms times 10^6 is 10^19 ns, above the limit of about 9.22 * 10^18, so the
    // sign of ms picks the end.
    if (__builtin_mul_overflow(ms, kNsPerMs, &delta_ns)) delta_ns = ms > 0 ? kMax : kMin;
    std::int64_t out;
    // A sum overflows only when both operands share a sign, so the sign of delta_ns alone tells
    // which end was passed.
    if (__builtin_add_overflow(base.time_since_epoch().count(), delta_ns, &out)) out = delta_ns > 0 ? kMax : kMin;
    return Instant{Nanoseconds{out}};
}

double remaining_seconds(Instant end, Instant now) {
    std::int64_t diff_ns;
    if (__builtin_sub_overflow(end.time_since_epoch().count(), now.time_since_epoch().count(), &diff_ns)) {
        diff_ns = end > now ? std::numeric_limits<std::int64_t>::max() : 0;
    }
    if (diff_ns <= 0) return 0.0;
    // 1,999,999 ns becomes 1 ms and is returned as 0.001; less than one millisecond left reads as
    // 0.
    const std::int64_t ms = diff_ns / 1'000'000;  // truncation towards zero
    return static_cast<double>(ms) / 1000.0;
}

}  // namespace fernlark

/*
 * Splits a nanosecond count into calendar date and time of day, and joins the two again.
 */
#include "stats/local_date_time.hpp"

namespace fernlark {

using namespace std::chrono;

LocalDateTime local_from_epoch(nanoseconds since_epoch) {
    const sys_time<nanoseconds> shifted{since_epoch};
    // Flooring keeps the time of day non-negative before 1970: -1 ns becomes 1969-12-31, one
    // nanosecond before midnight.
    const sys_days day = floor<days>(shifted);
    return LocalDateTime{year_month_day{day}, shifted - day};
}

nanoseconds local_since_epoch(const LocalDateTime& local) {
    return sys_days{local.date}.time_since_epoch() + local.time_of_day;
}

LocalDateTime local_date_time(Instant instant, seconds offset) {
    // Instants at the very ends of the range saturate instead of wrapping.
    std::int64_t shifted = 0;
    if (__builtin_add_overflow(instant.time_since_epoch().count(), nanoseconds{offset}.count(), &shifted)) {
        // A sum overflows towards the sign of its operands, so the offset's sign picks the end.
        shifted = offset.count() > 0 ? INT64_MAX : INT64_MIN;
    }
    return local_from_epoch(nanoseconds{shifted});
}

ToLocal fixed_offset(seconds offset) {
    return [offset](Instant instant) { return local_date_time(instant, offset); };
}

}  // namespace fernlark

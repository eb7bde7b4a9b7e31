/*
 * Asks the C library for the zone's offset at a whole second and leaves the calendar arithmetic to
 * local_date_time. localtime_r need not re-read TZ, so the single conversions call tzset() first,
 * while SystemLocalZone does so once, when constructed. from_local works backwards by trying
 * offsets and checking each against the zone.
 */
#include "stats/local_time.hpp"

#include <time.h>

#include <array>
#include <cstdio>

namespace fernlark {

using namespace std::chrono;

namespace {

// Offset at a whole second, straight from the zone database.
seconds offset_at(std::int64_t unix_seconds) {
    const time_t t = static_cast<time_t>(unix_seconds);
    tm local{};
    // A year too large for tm makes localtime_r fail; the reading then falls back to UTC.
    if (localtime_r(&t, &local) == nullptr) return seconds{0};
    return seconds{local.tm_gmtoff};
}

std::int64_t floor_seconds(Instant instant) { return floor<seconds>(instant).time_since_epoch().count(); }

}  // namespace

seconds system_utc_offset(Instant instant) { return offset_at(floor_seconds(instant)); }

LocalDateTime to_local(Instant instant) {
    tzset();
    return local_date_time(instant, system_utc_offset(instant));
}

LocalDateTime local_now(Instant now) { return to_local(now); }

std::optional<Instant> from_local(year_month_day date, nanoseconds time_of_day) {
    if (!date.ok()) return std::nullopt;
    tzset();
    const nanoseconds local = sys_days{date}.time_since_epoch() + time_of_day;
    const std::int64_t local_seconds = floor<seconds>(local).count();
    // The offsets a day either side cover both sides of any single change;
    // a candidate counts when the zone really has that offset at it.
    constexpr std::int64_t kDay = 86'400;
    // If clocks jump from 02:00 at +1 h to 03:00 at +2 h, 02:30 gives candidates 01:30 and 00:30
    // UTC; the zone has the other offset at each, so neither matches. When the hour repeats, both
    // match.
    const std::array<seconds, 2> offsets{offset_at(local_seconds - kDay), offset_at(local_seconds + kDay)};
    std::optional<Instant> found;
    int matches = 0;
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        // Equal offsets give the same candidate, which counted twice would look ambiguous.
        if (i == 1 && offsets[1] == offsets[0]) break;
        const Instant candidate{local - nanoseconds{offsets[i]}};
        if (system_utc_offset(candidate) != offsets[i]) continue;
        found = candidate;
        ++matches;
    }
    if (matches != 1) return std::nullopt;
    return found;
}

std::string format_local_hh_mm(Instant instant) {
    const LocalDateTime local = to_local(instant);
    const auto minutes_of_day = floor<minutes>(local.time_of_day).count();
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(minutes_of_day / 60),
                  static_cast<int>(minutes_of_day % 60));
    return text;
}

SystemLocalZone::SystemLocalZone() { tzset(); }

LocalDateTime SystemLocalZone::operator()(Instant instant) {
    constexpr std::int64_t kDay = 86'400;
    const std::int64_t second = floor_seconds(instant);
    // Division rounded down, since plain division would put second -1 in day 0; here it gives
    // -(86400 / 86400) = -1.
    const std::int64_t day = second >= 0 ? second / kDay : -((-second + kDay - 1) / kDay);
    if (day != cached_day_) {
        const seconds first = offset_at(day * kDay);
        const seconds last = offset_at(day * kDay + kDay - 1);
        cached_day_ = day;
        day_has_change_ = first != last;
        day_offset_ = first;
    }
    // On a day with a change the cached offset holds for part of the day, so the zone is asked
    // again.
    const seconds offset = day_has_change_ ? offset_at(second) : day_offset_;
    return local_date_time(instant, offset);
}

}  // namespace fernlark

/*
 * Checks the conversion between UTC instants and local time in both directions, mostly around
 * clock changes. ScopedTimeZone sets the process-wide TZ variable, so it has to come before any
 * conversion in a test and stay alive until the last one. The expected values are written out by
 * hand, except in the cache test, which compares two routes through the code with each other.
 */
#include "stats/local_time.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "stats/snapshot.hpp"
#include "stats/stats_test_util.hpp"

namespace {

using namespace std::chrono;
using fernlark::Instant;
using fernlark::LocalDateTime;
using fltest::local_at;
using fltest::ScopedTimeZone;
using fltest::session;
using fltest::utc_at;
using fltest::ymd;

TEST(LocalTime, EachSessionKeepsTheOffsetOfItsOwnInstant) {
    ScopedTimeZone zone("Europe/Amsterdam");
    const fernlark::SessionHistory history{
        session(utc_at(ymd(2024, 3, 31), 0, 59, 59)),  // last second of winter time
        session(utc_at(ymd(2024, 3, 31), 1, 0, 0)),    // first second of summer time
        session(utc_at(ymd(2024, 7, 1), 10)),
        session(utc_at(ymd(2024, 10, 27), 0, 30)),  // 02:30 summer time ...
        session(utc_at(ymd(2024, 10, 27), 1, 30)),  // ... and 02:30 again in winter time
        session(utc_at(ymd(2024, 12, 1), 10)),
    };
    // Built in December, when the offset is one hour. Applying that offset to the whole history
    // would put the July session at 11:00 instead of 12:00.
    const auto snapshot = fernlark::build_snapshot(history, local_at(ymd(2024, 12, 2), 9));

    const std::vector<LocalDateTime> expected{
        local_at(ymd(2024, 3, 31), 1, 59, 59), local_at(ymd(2024, 3, 31), 3, 0, 0), local_at(ymd(2024, 7, 1), 12),
        local_at(ymd(2024, 10, 27), 2, 30),    local_at(ymd(2024, 10, 27), 2, 30),  local_at(ymd(2024, 12, 1), 11),
    };
    // Must stop on a mismatch, since the loop indexes both lists.
    ASSERT_EQ(snapshot.sessions.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ((LocalDateTime{snapshot.sessions[i].date, snapshot.sessions[i].time}), expected[i]) << "session " << i;
    }
}

TEST(LocalTime, UtcOffsetFollowsTheZoneAtTheInstant) {
    ScopedTimeZone zone("Europe/Amsterdam");
    EXPECT_EQ(fernlark::system_utc_offset(utc_at(ymd(2024, 7, 1), 0)), hours{2});
    EXPECT_EQ(fernlark::system_utc_offset(utc_at(ymd(2024, 1, 1), 0)), hours{1});
    // The one-hour shift also carries the date over into the next year.
    EXPECT_EQ(fernlark::to_local(utc_at(ymd(2023, 12, 31), 23, 30)), local_at(ymd(2024, 1, 1), 0, 30));
}

// The day cache must give exactly what the zone database gives per instant,
// also on days with a change, in zones with odd offsets, and across the day
// Samoa skipped (2011-12-30).
TEST(LocalTime, CachedZoneAgreesWithDirectConversion) {
    for (const char* name : {"Europe/Amsterdam", "Australia/Lord_Howe", "Pacific/Apia", "Asia/Kathmandu",
                             "America/St_Johns", "America/Sao_Paulo", "UTC"}) {
        ScopedTimeZone zone(name);
        // Made after the zone is set and new for each zone, so no cached day carries over. It
        // lives across the inner loop, so later calls can meet days already cached.
        fernlark::SystemLocalZone cached;
        int mismatches = 0;
        const Instant end = utc_at(ymd(2013, 1, 1), 0);
        // The step of 4033.25 s gives about 21 instants a day and does not divide a day evenly, so
        // the times of day drift and land at varying distances from the clock changes.
        for (Instant t = utc_at(ymd(2010, 1, 1), 0); t < end; t += minutes{67} + seconds{13} + milliseconds{250}) {
            // Counted rather than checked one by one, so a broken zone gives one failure instead
            // of thousands.
            if (cached(t) != fernlark::to_local(t)) ++mismatches;
        }
        EXPECT_EQ(mismatches, 0) << name;
    }
}

TEST(LocalTime, FromLocalRejectsSkippedAndRepeatedReadings) {
    ScopedTimeZone zone("Europe/Amsterdam");
    struct Case {
        LocalDateTime local;
        std::optional<Instant> expected;
    };
    // Besides the two ambiguous readings, the cases take the valid ones right next to them: 03:00
    // on 31 March is the first after the gap, and 03:00 on 27 October the first after the repeated
    // hour.
    const std::vector<Case> cases{
        {local_at(ymd(2024, 3, 31), 2, 30), std::nullopt},                       // skipped
        {local_at(ymd(2024, 10, 27), 2, 30), std::nullopt},                      // repeated
        {local_at(ymd(2024, 3, 31), 1, 59, 59), utc_at(ymd(2024, 3, 31), 0, 59, 59)},
        {local_at(ymd(2024, 3, 31), 3, 0), utc_at(ymd(2024, 3, 31), 1, 0)},
        {local_at(ymd(2024, 10, 27), 3, 0), utc_at(ymd(2024, 10, 27), 2, 0)},
        {local_at(ymd(2024, 7, 1), 0, 0), utc_at(ymd(2024, 6, 30), 22, 0)},
        {local_at(ymd(2024, 12, 24), 18, 15), utc_at(ymd(2024, 12, 24), 17, 15)},
    };
    for (const Case& c : cases) {
        const auto found = fernlark::from_local(c.local.date, c.local.time_of_day);
        EXPECT_EQ(found, c.expected) << static_cast<int>(c.local.date.year()) << "-"
                                     << static_cast<unsigned>(c.local.date.month()) << "-"
                                     << static_cast<unsigned>(c.local.date.day()) << " "
                                     << duration_cast<minutes>(c.local.time_of_day).count() << " min";
        // A reading that was accepted must also survive the way back.
        if (found) {
            EXPECT_EQ(fernlark::to_local(*found), c.local);
        }
    }
    // year_month_day can hold 30 February; from_local has to turn such a date down instead of
    // moving it into March.
    EXPECT_EQ(fernlark::from_local(ymd(2024, 2, 30), hours{1}), std::nullopt);
}

TEST(LocalTime, FormatsLocalHoursAndMinutesTruncated) {
    ScopedTimeZone zone("Europe/Amsterdam");
    // 59.999 s past 09:05 still reads 09:05. The next case passes midnight and needs the leading
    // zero in the hour.
    EXPECT_EQ(fernlark::format_local_hh_mm(utc_at(ymd(2024, 7, 1), 7, 5, 59) + milliseconds{999}), "09:05");
    EXPECT_EQ(fernlark::format_local_hh_mm(utc_at(ymd(2024, 1, 1), 23, 59)), "00:59");
    EXPECT_EQ(fernlark::format_local_hh_mm(utc_at(ymd(2024, 1, 1), 22, 59, 59)), "23:59");
}

}  // namespace

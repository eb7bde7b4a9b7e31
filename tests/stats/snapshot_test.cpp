/*
 * Checks how a session history becomes a snapshot: sessions with local date and time, plus session
 * and minute totals per day. Most tests use UTC as local time; the last one sets a real zone to
 * move a session over midnight. The day and week readings are then taken from the finished
 * snapshot.
 */
#include "stats/snapshot.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "stats/last_seven_days.hpp"
#include "stats/stats_test_util.hpp"
#include "stats/weeks.hpp"

namespace {

using namespace std::chrono;
using fltest::local_at;
using fltest::session;
using fltest::utc_at;
using fltest::utc_snapshot;
using fltest::ymd;

TEST(Snapshot, MinutesAreTruncatedPerSessionBeforeSumming) {
    const auto today = ymd(2024, 5, 8);
    const auto snapshot = utc_snapshot({session(utc_at(today, 9), 119), session(utc_at(today, 10), 119)},
                                       local_at(today, 18));
    // Each 119 s session gives 1 minute; adding the seconds first would give 238 s, which is 3
    // minutes.
    EXPECT_EQ(fernlark::today_minutes(snapshot), 2u);
    EXPECT_EQ(fernlark::today_sessions(snapshot), 2u);
}

TEST(Snapshot, KeepsEverySessionInHistoryOrderWithItsFields) {
    // Edge values: the last second of a day, one nanosecond after midnight, a length of 0 and the
    // largest 32-bit length. A missing intention and an empty one must stay distinct.
    const fernlark::SessionHistory history{
        session(utc_at(ymd(2024, 5, 7), 23, 59, 59), 1500, "Thesis"),
        session(utc_at(ymd(2024, 5, 8), 0, 0, 0) + nanoseconds{1}, 0),
        session(utc_at(ymd(2024, 5, 8), 9), 4294967295u, ""),
    };
    const auto snapshot = utc_snapshot(history, local_at(ymd(2024, 5, 8), 12));
    const std::vector<fernlark::LocalSession> expected{
        {ymd(2024, 5, 7), hours{23} + minutes{59} + seconds{59}, 1500, "Thesis"},
        {ymd(2024, 5, 8), nanoseconds{1}, 0, std::nullopt},
        {ymd(2024, 5, 8), hours{9}, 4294967295u, ""},
    };
    EXPECT_EQ(snapshot.sessions, expected);
    EXPECT_EQ(snapshot.sessions_per_day, (fernlark::DayMap{{ymd(2024, 5, 7), 1}, {ymd(2024, 5, 8), 2}}));
    // 4294967295 s is 71582788.25 minutes, cut to 71582788. The zero-length session adds no
    // minutes but still counts as one of the two on 8 May.
    EXPECT_EQ(snapshot.minutes_per_day, (fernlark::DayMap{{ymd(2024, 5, 7), 25}, {ymd(2024, 5, 8), 71582788}}));
    EXPECT_EQ(snapshot.built_at, local_at(ymd(2024, 5, 8), 12));
}

TEST(Snapshot, EmptyHistoryReadsAsZero) {
    const auto snapshot = utc_snapshot({}, local_at(ymd(2024, 5, 8), 12));
    EXPECT_TRUE(snapshot.sessions.empty());
    // No day has an entry here, so a missing day must read as zero.
    EXPECT_EQ(fernlark::today_sessions(snapshot), 0u);
    EXPECT_EQ(fernlark::today_minutes(snapshot), 0u);
    EXPECT_EQ(fernlark::this_week_sessions(snapshot), 0u);
}

// Sunday 2024-01-07 23:30 UTC is Monday 00:30 an hour east of UTC: it
// belongs to the week that starts that Monday and to Monday's bar.
TEST(Snapshot, LateSundayUtcCountsOnMondayEastOfUtc) {
    fltest::ScopedTimeZone zone("Europe/Amsterdam");
    const auto monday = ymd(2024, 1, 8);
    const auto snapshot =
        fernlark::build_snapshot({session(utc_at(ymd(2024, 1, 7), 23, 30))}, local_at(fltest::plus_days(monday, 2), 12));

    EXPECT_EQ(fernlark::this_week_sessions(snapshot), 1u);
    EXPECT_EQ(fernlark::last_week_sessions(snapshot), 0u);
    const auto bars = fernlark::last_seven_days(snapshot);
    // The snapshot is built on Wednesday the 10th and the bars run from old to new, so index 4 is
    // Monday. Sunday keeps its bar, with a count of 0.
    EXPECT_EQ(bars[4], (fernlark::DayBar{monday, 1}));
    EXPECT_EQ(bars[3], (fernlark::DayBar{ymd(2024, 1, 7), 0}));
}

}  // namespace

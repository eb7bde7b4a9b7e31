/*
 * Checks the calendar arithmetic behind the weekly figures and the seven-day bars: where a week
 * starts, which sessions fall in it, how a goal is scored and which days get a bar. The counting
 * tests put sessions on both sides of the boundaries, build a snapshot whose current time is noon
 * on a fixed day, and hand that to the functions under test. The results therefore do not depend
 * on the day the tests run.
 */
#include "stats/weeks.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "stats/last_seven_days.hpp"
#include "stats/stats_test_util.hpp"

namespace {

using namespace std::chrono;
using fltest::local_at;
using fltest::plus_days;
using fltest::session;
using fltest::utc_at;
using fltest::utc_snapshot;
using fltest::ymd;

TEST(Weeks, WeekStartIsTheMondayOnOrBefore) {
    struct Case {
        year_month_day date, monday;
    };
    for (const Case& c : std::vector<Case>{
             {ymd(2024, 5, 6), ymd(2024, 5, 6)},     // Monday
             {ymd(2024, 5, 12), ymd(2024, 5, 6)},    // Sunday
             {ymd(2025, 1, 1), ymd(2024, 12, 30)},   // Wednesday, across the year
             {ymd(2024, 3, 2), ymd(2024, 2, 26)},    // Saturday, across a leap February
         }) {
        EXPECT_EQ(fernlark::week_start(c.date), c.monday) << static_cast<unsigned>(c.date.day());
    }
}

TEST(Weeks, ThisAndLastWeekAreMondayToSundayIncludingDaysAfterToday) {
    const auto monday = ymd(2024, 5, 6);
    const auto today = plus_days(monday, 2);  // Wednesday
    const fernlark::SessionHistory history{
        session(utc_at(plus_days(monday, -8), 12)),  // Sunday two weeks back
        session(utc_at(plus_days(monday, -7), 0)),   // last week's Monday
        session(utc_at(plus_days(monday, -1), 23, 59, 59)),
        session(utc_at(plus_days(monday, -1), 23, 59, 59)),
        session(utc_at(monday, 0)),
        session(utc_at(today, 8)),
        session(utc_at(plus_days(monday, 6), 23)),  // this Sunday, after today
        session(utc_at(plus_days(monday, 7), 0)),   // next Monday
    };
    const auto snapshot = utc_snapshot(history, local_at(today, 12));
    // Monday 00:00, Wednesday and the coming Sunday make 3. Next Monday at 00:00 already belongs
    // to the following week, so the end of a week is exclusive.
    EXPECT_EQ(fernlark::this_week_sessions(snapshot), 3u);
    // Last week's Monday at 00:00 plus the two equal records at Sunday 23:59:59: duplicates are
    // counted separately.
    EXPECT_EQ(fernlark::last_week_sessions(snapshot), 3u);
    // Here the week is given by its Monday, 22 April; the session on Sunday 28 April is the one
    // inside it.
    EXPECT_EQ(fernlark::week_sessions(snapshot, plus_days(monday, -14)), 1u);
}

TEST(Weeks, WeeklyGoalStatus) {
    struct Case {
        std::uint32_t sessions, goal;
        double progress;
        std::uint32_t remaining;
        bool reached;
    };
    for (const Case& c : std::vector<Case>{
             {0, 0, 0.0, 0, true},  // a goal of 0 counts as reached
             {3, 0, 3.0, 0, true},
             {0, 16, 0.0, 16, false},
             {3, 16, 3.0 / 16.0, 13, false},
             {16, 16, 1.0, 0, true},
             {20, 16, 1.25, 0, true},
         }) {
        // Remaining has to stop at 0 once the goal is passed: 16 - 20 in unsigned 32-bit
        // arithmetic would wrap to 4294967292. Progress is not capped, so 20 of 16 gives 1.25.
        // With a goal of 0 it is the session count itself, which avoids a division by zero.
        const auto status = fernlark::weekly_goal_status(c.sessions, c.goal);
        EXPECT_DOUBLE_EQ(status.progress, c.progress) << c.sessions << "/" << c.goal;
        EXPECT_EQ(status.remaining, c.remaining) << c.sessions << "/" << c.goal;
        EXPECT_EQ(status.reached, c.reached) << c.sessions << "/" << c.goal;
    }
}

TEST(LastSevenDays, OldestFirstWithTodayLast) {
    const auto today = ymd(2024, 3, 2);  // the window crosses 29 February
    const fernlark::SessionHistory history{
        session(utc_at(plus_days(today, -7), 12)),  // just outside
        session(utc_at(plus_days(today, -6), 0)),
        session(utc_at(plus_days(today, -3), 5)),
        session(utc_at(plus_days(today, -3), 6)),
        session(utc_at(today, 7)),
        session(utc_at(plus_days(today, 1), 7)),  // after today
    };
    const auto bars = fernlark::last_seven_days(utc_snapshot(history, local_at(today, 12)));
    // Days without sessions still get an entry with 0, so the size is fixed at seven. The sessions
    // on 24 February and 3 March fall just outside either end.
    const std::array<fernlark::DayBar, 7> expected{{
        {ymd(2024, 2, 25), 1},
        {ymd(2024, 2, 26), 0},
        {ymd(2024, 2, 27), 0},
        {ymd(2024, 2, 28), 2},
        {ymd(2024, 2, 29), 0},
        {ymd(2024, 3, 1), 0},
        {ymd(2024, 3, 2), 1},
    }};
    EXPECT_EQ(bars, expected);
}

}  // namespace

/*
 * Checks the all-time figures on hand-made histories whose sums are easy to redo by hand. Each
 * test builds a history, turns it into a snapshot with UTC as local time, so the machine's zone
 * plays no part, and compares the computed figures. The cases pin down where fractions are dropped
 * and where one week ends.
 */
#include "stats/all_time.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "stats/stats_test_util.hpp"
#include "stats/streak.hpp"

namespace {

using namespace std::chrono;
using fltest::local_at;
using fltest::plus_days;
using fltest::session;
using fltest::utc_at;
using fltest::utc_snapshot;
using fltest::ymd;

const auto kToday = ymd(2024, 5, 10);

// Sessions per day, starting on `first`; 0 leaves the day empty.
fernlark::SessionHistory daily(year_month_day first, const std::vector<int>& counts, std::uint32_t seconds = 1500) {
    // Session i of a day is at 8 + i hours, so the history is in time order and up to 16 sessions
    // stay on their day.
    fernlark::SessionHistory history;
    for (std::size_t d = 0; d < counts.size(); ++d) {
        for (int i = 0; i < counts[d]; ++i) {
            history.push_back(session(utc_at(plus_days(first, static_cast<int>(d)), 8 + i), seconds));
        }
    }
    return history;
}

TEST(AllTime, FocusHoursFromWholeMinutesPerSession) {
    fernlark::SessionHistory history;
    // Ten sessions a day at hours 0 to 9, going back from 10 May to 5 May.
    for (int i = 0; i < 60; ++i) history.push_back(session(utc_at(plus_days(kToday, -i / 10), i % 10), 119));
    const auto figures = fernlark::all_time_figures(utc_snapshot(history, local_at(kToday, 12)));
    EXPECT_EQ(figures.sessions, 60u);
    EXPECT_EQ(figures.focus_hours, 1u);  // 60 × 1 minute; 60 × 119 s would be 1.98 h
}

TEST(AllTime, BestDayBestWeekAndFullCycles) {
    // Monday 2024-04-29 to Sunday 2024-05-05, then Monday 2024-05-06.
    const auto figures = fernlark::all_time_figures(
        utc_snapshot(daily(ymd(2024, 4, 29), {4, 1, 0, 4, 2, 1, 5, 4}), local_at(kToday, 12)));
    EXPECT_EQ(figures.sessions, 21u);
    EXPECT_EQ(figures.best_day, 5u);
    EXPECT_EQ(figures.best_week, 17u);  // the Monday after does not join
    // Days with four or more sessions count as full: 4, 4, 5 and 4. The empty day is not in the
    // divisor, or the result would be 4 of 8, 50 %.
    EXPECT_EQ(figures.full_cycle_percent, 57u);  // 4 of the 7 days with sessions: 57.1 %
}

TEST(AllTime, FullCyclesThreeOfSeven) {
    const auto figures = fernlark::all_time_figures(
        utc_snapshot(daily(ymd(2024, 4, 29), {4, 1, 1, 4, 2, 1, 5}), local_at(kToday, 12)));
    // 3 of 7 is 42.86 %, so this fails if the percentage is rounded instead of truncated.
    EXPECT_EQ(figures.full_cycle_percent, 42u);
    EXPECT_EQ(figures.best_week, 18u);
}

TEST(AllTime, SundayAndFollowingMondayAreDifferentWeeks) {
    const auto figures = fernlark::all_time_figures(
        utc_snapshot(daily(ymd(2024, 5, 5), {5, 4}), local_at(kToday, 12)));  // Sunday, Monday
    // Weeks start on Monday; a shared week would give 9.
    EXPECT_EQ(figures.best_week, 5u);
    EXPECT_EQ(figures.full_cycle_percent, 100u);
}

TEST(AllTime, EmptyHistoryGivesZerosAndTheStartingShield) {
    const auto snapshot = utc_snapshot({}, local_at(kToday, 12));
    // No day has sessions, so the percentage has nothing to divide by and must still come out as
    // in default figures.
    EXPECT_EQ(fernlark::all_time_figures(snapshot), fernlark::AllTimeFigures{});
    EXPECT_EQ(fernlark::compute_streak(snapshot), (fernlark::StreakInfo{0, 0, 1}));
}

}  // namespace

#include "stats/streak.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stats/stats_test_util.hpp"

namespace {

using fltest::local_at;
using fltest::plus_days;
using fltest::session;
using fltest::utc_at;
using fltest::utc_snapshot;
using fltest::ymd;

const auto kToday = ymd(2024, 6, 15);

// Days relative to today (0 is today, -1 yesterday) on which sessions fall.
std::vector<int> range(int from, int to) {
    std::vector<int> days;
    for (int d = from; d <= to; ++d) days.push_back(d);
    return days;
}

std::vector<int> join(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

fernlark::StreakInfo streak_for(const std::vector<int>& days) {
    fernlark::SessionHistory history;
    for (int d : days) history.push_back(session(utc_at(plus_days(kToday, d), 10)));
    return fernlark::compute_streak(utc_snapshot(history, local_at(kToday, 12)));
}

struct StreakCase {
    std::string name;
    std::vector<int> days;
    fernlark::StreakInfo expected;
};

void PrintTo(const StreakCase& c, std::ostream* os) { *os << c.name; }

class Streak : public testing::TestWithParam<StreakCase> {};

TEST_P(Streak, FollowsTheDayWalk) {
    const fernlark::StreakInfo got = streak_for(GetParam().days);
    EXPECT_EQ(got.current, GetParam().expected.current);
    EXPECT_EQ(got.best, GetParam().expected.best);
    EXPECT_EQ(got.shields, GetParam().expected.shields);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Streak,
    testing::Values(
        StreakCase{"NoSessions", {}, {0, 0, 1}},
        StreakCase{"OnlyToday", {0}, {1, 1, 1}},
        StreakCase{"SevenDaysBeforeTodayNoneToday", range(-7, -1), {7, 7, 2}},
        // Days 1-5, miss day 6, day 7 and today (day 8): the miss spends the
        // only shield, reaching 7 today earns one back.
        StreakCase{"MissSpendsShieldThenSevenEarnsOne", join(range(-7, -3), {-1, 0}), {7, 7, 1}},
        // Six days, then two misses: the first spends the shield, the second
        // resets; the new streak of two leaves best at six.
        StreakCase{"TwoMissesInARowReset", join(range(-10, -5), range(-2, -1)), {2, 6, 0}},
        // One day, then a long gap: the gap spends the shield and resets
        // once; later misses outside a streak spend nothing, and a new
        // streak reaching 7 earns a shield again.
        StreakCase{"MissesOutsideAStreakAreFree", join({-20}, range(-10, -1)), {10, 10, 1}},
        StreakCase{"SixDays", range(-5, 0), {6, 6, 1}},
        StreakCase{"SevenDays", range(-6, 0), {7, 7, 2}},
        StreakCase{"TwentyNineDays", range(-28, 0), {29, 29, 2}},
        StreakCase{"ThirtyDays", range(-29, 0), {30, 30, 3}},
        StreakCase{"HundredDaysKeepsThreeShields", range(-99, 0), {100, 100, 3}},
        StreakCase{"ShieldsBridgeThreeMissesAfterHundred", join(range(-103, -4), {0}), {101, 101, 0}},
        StreakCase{"OnlyFutureSessions", {1, 3}, {0, 0, 1}},
        StreakCase{"FutureSessionIgnored", join(range(-3, -1), {2}), {3, 3, 1}},
        StreakCase{"TodayWithoutSessionBreaksNothing", range(-30, -1), {30, 30, 3}}),
    [](const testing::TestParamInfo<StreakCase>& info) { return info.param.name; });

TEST(StreakSessions, SeveralSessionsOnADayCountOnce) {
    EXPECT_EQ(streak_for({-1, -1, -1, 0, 0}), (fernlark::StreakInfo{2, 2, 1}));
}

}  // namespace

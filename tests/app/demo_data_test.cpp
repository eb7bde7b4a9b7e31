/*
 * Checks the sample history and running timer that make_sample_data builds for a given start
 * instant. The tests pass in the current time and the conversions to and from local time, so the
 * results depend on neither the machine's clock nor its zone. For the weekday pattern,
 * by_day_offset regroups the sessions into local days counted back from today. The last test swaps
 * in a conversion that always fails.
 */
#include "app/demo_data.hpp"

#include <gtest/gtest.h>

#include <map>

using namespace fernlark;
using namespace std::chrono;

namespace {

// A fixed zone of UTC+1 without daylight saving.
const ToLocal kToLocal = fixed_offset(hours{1});
// The inverse of kToLocal: 09:25 local on the 16th becomes 08:25 UTC. The optional is always
// filled, as a fixed offset skips no local times.
std::optional<Instant> from_local_plus1(year_month_day d, nanoseconds t) { return Instant{sys_days{d}.time_since_epoch() + t - hours{1}}; }

Instant at_local(year_month_day d, hours h) { return Instant{sys_days{d}.time_since_epoch() + h - hours{1}}; }

std::map<int, std::vector<std::string>> by_day_offset(const SampleData& data, year_month_day today) {
    std::map<int, std::vector<std::string>> out;
    for (const auto& s : data.sessions) {
        // Counts local dates, not spans of 24 hours: 23:30 UTC on the 15th is already 00:30 on the
        // 16th, so its offset from the 16th is 0.
        const int d = static_cast<int>((sys_days{today} - sys_days{kToLocal(s.completed_at).date}).count());
        out[d].push_back(s.intention.value_or(""));
    }
    return out;
}

}  // namespace

TEST(SampleData, WednesdayFollowsTheWeekdayRule) {
    const year_month_day wednesday{2026y, December, 16d};
    ASSERT_EQ(weekday{sys_days{wednesday}}, Wednesday);
    const Instant now = at_local(wednesday, hours{8});
    const SampleData data = make_sample_data(now, kToLocal, from_local_plus1);
    auto per_day = by_day_offset(data, wednesday);

    EXPECT_EQ(per_day[0], (std::vector<std::string>{"Thesis", "Email", "Reading"}));
    EXPECT_EQ(per_day[1], (std::vector<std::string>{"Email", "Reading", "Planning"}));
    // The names rotate through Thesis, Email, Reading, Planning, starting d places in: day 2
    // starts at Reading and wraps round to Thesis.
    EXPECT_EQ(per_day[2], (std::vector<std::string>{"Reading", "Planning", "Thesis", "Email"}));
    EXPECT_EQ(per_day[3], (std::vector<std::string>{"Planning"}));
    // Uses count because operator[] would insert the key. This day is a Saturday and 4 mod 3 = 1,
    // so it has no session.
    EXPECT_EQ(per_day.count(4), 0u);
    EXPECT_EQ(per_day.rbegin()->first, 34);
    for (const auto& s : data.sessions) EXPECT_EQ(s.duration_seconds, 1500u);
    EXPECT_TRUE(std::is_sorted(data.sessions.begin(), data.sessions.end(),
                               [](auto& a, auto& b) { return a.completed_at < b.completed_at; }));
    // 09:25 local plus two hours per session.
    EXPECT_EQ(data.sessions.back().completed_at, at_local(wednesday, hours{13}) + minutes{25});
}

TEST(SampleData, EveryWeekdayGivesItsOwnShape) {
    // Over a whole week of start days, weekdays get 2–4 sessions (d mod 3 + 2)
    // and weekends one session only when d mod 3 = 0.
    for (int start = 0; start < 7; ++start) {
        // 14 December 2026 is a Monday, so the seven starts put each offset d on every weekday
        // once.
        const year_month_day today{sys_days{2026y / December / 14d} + days{start}};
        const SampleData data = make_sample_data(at_local(today, hours{8}), kToLocal, from_local_plus1);
        auto per_day = by_day_offset(data, today);
        // Starts at 1 because today does not follow the rule: it has three sessions where 0 mod 3
        // + 2 gives two.
        for (int d = 1; d <= 34; ++d) {
            const weekday wd{sys_days{today} - days{d}};
            const bool weekend = wd == Saturday || wd == Sunday;
            const std::size_t expected = weekend ? (d % 3 == 0 ? 1 : 0) : static_cast<std::size_t>(d % 3 + 2);
            EXPECT_EQ(per_day[d].size(), expected) << "start " << start << " d " << d;
        }
    }
}

TEST(SampleData, TimerRunsCycleTwoWithTheSampleIntention) {
    const Instant now = at_local(year_month_day{2026y, December, 16d}, hours{10});
    const SampleData data = make_sample_data(now, kToLocal, from_local_plus1);
    EXPECT_EQ(data.state.phase, Phase::Focus);
    EXPECT_EQ(data.state.cycle_index, 2u);
    EXPECT_FALSE(data.state.is_extension);
    EXPECT_EQ(data.state.intention, "Thesis chapter 2");
    EXPECT_EQ(data.state.status, Status{Running{now + seconds{872}}});
}

TEST(SampleData, UnmappableLocalTimesFallBackToNow) {
    const Instant now = at_local(year_month_day{2026y, December, 16d}, hours{10});
    const SampleData data = make_sample_data(now, kToLocal, [](year_month_day, nanoseconds) { return std::optional<Instant>{}; });
    for (const auto& s : data.sessions) EXPECT_EQ(s.completed_at, now);
}

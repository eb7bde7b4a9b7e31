#include "stats/recent_intentions.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "stats/stats_test_util.hpp"

namespace {

using namespace std::chrono;
using fernlark::IntentionGroup;
using fltest::local_at;
using fltest::plus_days;
using fltest::session;
using fltest::utc_at;
using fltest::utc_snapshot;
using fltest::ymd;
using testing::ElementsAre;

const auto kToday = ymd(2024, 5, 10);
const fernlark::LocalDateTime kBuiltAt = local_at(kToday, 12);

std::vector<IntentionGroup> intentions_of(const fernlark::SessionHistory& history) {
    return fernlark::recent_intentions(utc_snapshot(history, kBuiltAt));
}

TEST(RecentIntentions, GroupsByLowerCaseKeepingTheFirstLabel) {
    EXPECT_THAT(intentions_of({
                    session(utc_at(kToday, 9), 1500, "Thesis"),
                    session(utc_at(kToday, 11), 1500, "thesis"),
                    session(utc_at(kToday, 11, 30), 600, "THESIS"),
                }),
                ElementsAre(IntentionGroup{"Thesis", 3, 60}));
}

// The key is the full Unicode lower-case mapping of the whole text, with no
// trimming or other folding.
TEST(RecentIntentions, KeyIsTheFullUnicodeLowerCase) {
    EXPECT_THAT(intentions_of({
                    session(utc_at(kToday, 1), 60, "ÉTUDE"),
                    session(utc_at(kToday, 2), 60, "étude"),
                    session(utc_at(kToday, 3), 120, "İstanbul"),      // İ lowers to i + U+0307
                    session(utc_at(kToday, 4), 120, "i\u0307stanbul"),
                    session(utc_at(kToday, 5), 180, "istanbul"),      // another key
                    session(utc_at(kToday, 6), 240, " thesis"),       // leading space: another key
                    session(utc_at(kToday, 7), 240, "thesis"),
                }),
                ElementsAre(IntentionGroup{" thesis", 1, 4}, IntentionGroup{"thesis", 1, 4},
                            IntentionGroup{"İstanbul", 2, 4}, IntentionGroup{"istanbul", 1, 3},
                            IntentionGroup{"ÉTUDE", 2, 2}));
}

TEST(RecentIntentions, SortedByMinutesThenLabelBytes) {
    EXPECT_THAT(intentions_of({
                    session(utc_at(kToday, 1), 1500, "email"),
                    session(utc_at(kToday, 2), 1500, "Reading"),
                    session(utc_at(kToday, 3), 3000, "zebra"),
                    session(utc_at(kToday, 4), 1500, "Écrire"),  // non-ASCII bytes sort last
                }),
                ElementsAre(IntentionGroup{"zebra", 1, 50}, IntentionGroup{"Reading", 1, 25},
                            IntentionGroup{"email", 1, 25}, IntentionGroup{"Écrire", 1, 25}));
}

TEST(RecentIntentions, WindowIsSevenTimesTwentyFourHoursBackInclusive) {
    const auto week_ago = plus_days(kToday, -7);
    EXPECT_THAT(intentions_of({
                    session(utc_at(week_ago, 11, 59, 59) + milliseconds{999}, 60, "too early"),
                    session(utc_at(week_ago, 12), 60, "just in"),
                    session(utc_at(kToday, 9), 60),  // no intention
                    session(utc_at(kToday, 10), 60, ""),
                    session(utc_at(plus_days(kToday, 2), 9), 60, "after today"),
                }),
                ElementsAre(IntentionGroup{"", 1, 1}, IntentionGroup{"after today", 1, 1},
                            IntentionGroup{"just in", 1, 1}));
}

// The backward scan may stop early only when the list is in time order; an
// old record between recent ones must not hide the earlier recent one.
TEST(RecentIntentions, RecordsOutOfOrderAreStillAllSeen) {
    EXPECT_THAT(intentions_of({
                    session(utc_at(plus_days(kToday, -1), 9), 60, "first"),
                    session(utc_at(plus_days(kToday, -30), 9), 60, "old"),
                    session(utc_at(kToday, 9), 120, "last"),
                }),
                ElementsAre(IntentionGroup{"last", 1, 2}, IntentionGroup{"first", 1, 1}));
}

// A long history in time order: the early stop must give what a full scan
// of a hand-made snapshot gives, also when local times step back an hour.
TEST(RecentIntentions, EarlyStopMatchesFullScan) {
    fltest::ScopedTimeZone zone("Europe/Amsterdam");
    fernlark::SessionHistory history;
    const char* labels[] = {"Thesis", "thesis", "Mail", "Reading", "THESIS", "mail"};
    for (int i = 0; i < 2000; ++i) {
        history.push_back(session(utc_at(ymd(2024, 9, 1), 0) + minutes{53 * i}, 60u * (i % 7 + 1), labels[i % 6]));
    }
    const auto built_at = fernlark::LocalDateTime{ymd(2024, 10, 28), hours{1} + minutes{20}};
    auto snapshot = fernlark::build_snapshot(history, built_at);
    ASSERT_TRUE(snapshot.nearly_in_time_order);
    const auto fast = fernlark::recent_intentions(snapshot);
    snapshot.nearly_in_time_order = false;
    const auto full = fernlark::recent_intentions(snapshot);
    EXPECT_EQ(fast, full);
    EXPECT_FALSE(fast.empty());
}

}  // namespace

// Seconds to instants and back, the two conversions every timer rule uses.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

#include "common/instant.hpp"

namespace fltest {
namespace {

using namespace fernlark;
using namespace std::chrono_literals;

const Instant kBase = Instant{std::chrono::sys_days{std::chrono::year{2024} / 3 / 4}} + 10h;

TEST(SecondsToMillis, RoundsHalvesAwayFromZero) {
    struct Case {
        double seconds;
        std::int64_t millis;
    };
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    const Case cases[] = {
        {0.0, 0},
        {0.0005, 1},
        {-0.0005, -1},
        {0.0004999, 0},
        {-0.0004999, 0},
        {1.0015, 1002},  // 1.0015 is stored a hair above, so it rounds up
        {0.0025, 3},
        {-0.0025, -3},
        {754.567, 754567},
        {1500.0, 1'500'000},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {-std::numeric_limits<double>::quiet_NaN(), 0},
        {1e300, kMax},
        {std::numeric_limits<double>::infinity(), kMax},
        {-1e300, kMin},
        {-std::numeric_limits<double>::infinity(), kMin},
        {9.3e15, kMax},  // just past the 64-bit range in milliseconds
        {-9.3e15, kMin},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(seconds_to_millis(c.seconds), c.millis);
    }
}

TEST(AddSeconds, MovesByWholeMillisecondsAndSaturates) {
    EXPECT_EQ(add_seconds(kBase, 1500.0), kBase + 25min);
    EXPECT_EQ(add_seconds(kBase, 0.0005), kBase + 1ms);
    EXPECT_EQ(add_seconds(kBase, -0.0005), kBase - 1ms);
    EXPECT_EQ(add_seconds(kBase, 0.0004), kBase);
    EXPECT_EQ(add_seconds(kBase, std::numeric_limits<double>::quiet_NaN()), kBase);
    // Past the nanosecond range of the instant (about the year 2262).
    EXPECT_EQ(add_seconds(kBase, 1e300), Instant::max());
    EXPECT_EQ(add_seconds(kBase, 1e13), Instant::max());
    // Far into the past the offset saturates; the sum stays in range and in order.
    EXPECT_LT(add_seconds(kBase, -1e300), add_seconds(kBase, -1e9));
    EXPECT_EQ(add_seconds(Instant::max() - 1ms, 0.002), Instant::max());
    EXPECT_EQ(add_seconds(Instant::min() + 1ms, -0.002), Instant::min());
}

TEST(RemainingSeconds, DropsTheFractionOfAMillisecondAndNeverGoesNegative) {
    struct Case {
        std::chrono::nanoseconds left;
        double seconds;
    };
    const Case cases[] = {
        {754s + 567'800us, 754.567},
        {754s + 567'999'999ns, 754.567},
        {999'999ns, 0.0},
        {1ms, 0.001},
        {25min, 1500.0},
        {0ns, 0.0},
        {-1ns, 0.0},
        {-5s, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left.count());
        EXPECT_EQ(remaining_seconds(kBase + c.left, kBase), c.seconds);
    }
    // Differences beyond the 64-bit range stay finite and ordered.
    EXPECT_GT(remaining_seconds(Instant::max(), Instant::min()), 9e9);
    EXPECT_EQ(remaining_seconds(Instant::min(), Instant::max()), 0.0);
}

}  // namespace
}  // namespace fltest

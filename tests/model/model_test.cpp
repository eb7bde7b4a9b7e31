// The shared records: limits of the settings, the one rule for phase
// lengths, the time scale, the language and the order of the history.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <optional>
#include <string>

#include "model/phase_length.hpp"
#include "model/session.hpp"
#include "model/settings.hpp"
#include "model/timer_state.hpp"

namespace fltest {
namespace {

using namespace fernlark;
using namespace std::chrono_literals;

// Each row gives four inputs and then the four values they must become. Row two traces the upper
// ends: focus 241 becomes 240, break 90 and long break 61 become 60, goal 100 becomes 60. Zero is
// raised to 1, and the largest 32-bit value comes down to the limit without wrapping round.
TEST(LimitSettings, BringsEachNumberIntoItsRange) {
    struct Case {
        std::uint32_t focus, brk, long_brk, goal;
        std::uint32_t want_focus, want_brk, want_long_brk, want_goal;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 1, 1, 1, 1},
        {241, 90, 61, 100, 240, 60, 60, 60},
        {240, 60, 60, 60, 240, 60, 60, 60},
        {1, 1, 1, 1, 1, 1, 1, 1},
        {25, 5, 15, 16, 25, 5, 15, 16},
        {4294967295u, 4294967295u, 4294967295u, 4294967295u, 240, 60, 60, 60},
    };
    for (const Case& c : cases) {
        TimerSettings s;
        s.focus_minutes = c.focus;
        s.break_minutes = c.brk;
        s.long_break_minutes = c.long_brk;
        s.weekly_goal = c.goal;
        // The blanks around the name and the fractional scale are there to prove that limiting
        // leaves these two fields as they are: the name is not trimmed and 0.25 is not rounded.
        s.user_name = "  kept as typed ";
        s.seconds_per_minute = 0.25;
        const TimerSettings limited = limit_settings(s);
        EXPECT_EQ(limited.focus_minutes, c.want_focus);
        EXPECT_EQ(limited.break_minutes, c.want_brk);
        EXPECT_EQ(limited.long_break_minutes, c.want_long_brk);
        EXPECT_EQ(limited.weekly_goal, c.want_goal);
        EXPECT_EQ(limited.user_name, s.user_name);
        EXPECT_EQ(limited.seconds_per_minute, 0.25);
    }
}

// The order of precedence for a phase length: an extension beats a focus length stored in the
// state, and the stored length beats the settings. So with 50 stored, a plain focus phase takes 50
// minutes but an extension takes 5.
TEST(PhaseLength, FollowsThePhaseTheCycleAndTheStoredFocusLength) {
    TimerSettings settings;  // 25 / 5 / 15
    struct Case {
        const char* what;
        Phase phase;
        std::uint32_t cycle_index;
        bool is_extension;
        std::optional<std::uint32_t> focus_minutes;
        std::uint32_t minutes;
    };
    // Index 8 is the row that rules out a "multiple of four" test: only index 4 gives the long
    // break, so 8 falls back to 5 minutes instead of 15.
    const Case cases[] = {
        {"focus from the settings", Phase::Focus, 1, false, std::nullopt, 25},
        {"focus from the state", Phase::Focus, 2, false, 50, 50},
        {"extension whatever the settings say", Phase::Focus, 2, true, 50, 5},
        {"short break", Phase::Break, 3, false, std::nullopt, 5},
        {"long break", Phase::Break, 4, false, std::nullopt, 15},
        {"break ignores focus_minutes", Phase::Break, 1, false, 50, 5},
        {"out-of-range index is a short break", Phase::Break, 8, false, std::nullopt, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TimerState s;
        s.phase = c.phase;
        s.cycle_index = c.cycle_index;
        s.is_extension = c.is_extension;
        s.focus_minutes = c.focus_minutes;
        EXPECT_EQ(phase_minutes(s, settings), c.minutes);
        // The default scale is 60 seconds to the minute, so the first row expects 25 * 60 = 1500
        // seconds.
        EXPECT_DOUBLE_EQ(phase_seconds(s, settings), c.minutes * 60.0);
        EXPECT_EQ(is_long_break(s), c.phase == Phase::Break && c.cycle_index == 4);
    }
    // With one second to the minute the default state, a focus phase of 25 minutes, lasts 25
    // seconds.
    settings.seconds_per_minute = 1.0;
    EXPECT_DOUBLE_EQ(phase_seconds(TimerState{}, settings), 25.0);
}

// Text that is not accepted gives 60, the same as no text. A valid number beyond the limits is
// brought to the nearest one instead, so 1e300 ends at the maximum and does not fall back to 60.
TEST(ParseTimeScale, TakesOnlyAWholeDecimalNumberAboveZero) {
    struct Case {
        std::optional<std::string> text;
        double scale;
    };
    // The row with the embedded NUL passes its length of 2, because a string built from the bare
    // literal would stop after the "1" and be accepted. The row 1e400 is too large for a double
    // and must still count as a big number, not as bad text.
    const Case cases[] = {
        {std::nullopt, 60.0},
        {"60", 60.0},
        {"0.5", 0.5},
        {"1", 1.0},
        {"1e3", 1000.0},
        {"2.", 2.0},
        {".25", 0.25},
        {"", 60.0},
        {" 1", 60.0},
        {"1 ", 60.0},
        {"1\n", 60.0},
        {"abc", 60.0},
        {"1x", 60.0},
        {"0", 60.0},
        {"-0", 60.0},
        {"-1", 60.0},
        {"nan", 60.0},
        {"inf", 60.0},
        {"infinity", 60.0},
        {"0x10", 60.0},
        {"1,5", 60.0},
        {std::string("1\0", 2), 60.0},
        {"\xff", 60.0},
        {"1e-300", kMinSecondsPerMinute},
        {"1e300", kMaxSecondsPerMinute},
        {"1e400", kMaxSecondsPerMinute},
        {"0.001", 0.001},
        {"1000000", 1e6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.value_or("(unset)"));
        // The view points into the string held by the case, which outlives the call. The unset
        // case stays a nullopt, so it is tested apart from the empty string.
        const std::optional<std::string_view> text =
            c.text ? std::optional<std::string_view>(*c.text) : std::nullopt;
        EXPECT_EQ(parse_time_scale(text), c.scale);
    }
}

// The same bounds for a number that did not come from text. NaN needs a row of its own because
// every ordering comparison with it is false, so a plain clamp would let it through.
TEST(BoundTimeScale, KeepsTheScaleUsable) {
    EXPECT_EQ(bound_time_scale(std::numeric_limits<double>::quiet_NaN()), 60.0);
    EXPECT_EQ(bound_time_scale(0.0), 60.0);
    EXPECT_EQ(bound_time_scale(-3.0), 60.0);
    // An infinite number is bounded to the maximum, while the text "inf" is refused by
    // parse_time_scale and gives 60.
    EXPECT_EQ(bound_time_scale(std::numeric_limits<double>::infinity()), kMaxSecondsPerMinute);
    EXPECT_EQ(bound_time_scale(1e-9), kMinSecondsPerMinute);
    EXPECT_EQ(bound_time_scale(42.5), 42.5);
}

// With System, the match ignores case and looks at the language part only: "NL-be" is Dutch, but
// "en-NL" is English although its region is NL. Text shorter than two letters gives English.
TEST(ResolveLanguage, ChosenLanguagesStandAndSystemLooksAtTheFirstTwoLetters) {
    struct Case {
        Language choice;
        const char* preferred;
        Language resolved;
    };
    const Case cases[] = {
        {Language::System, "NL-be", Language::Dutch},
        {Language::System, "nl-NL", Language::Dutch},
        {Language::System, "nl_NL.UTF-8", Language::Dutch},
        {Language::System, "nl", Language::Dutch},
        {Language::System, "en-NL", Language::English},
        {Language::System, "", Language::English},
        {Language::System, "n", Language::English},
        {Language::System, "C", Language::English},
        {Language::English, "nl-NL", Language::English},
        {Language::Dutch, "en-US", Language::Dutch},
        {Language::Dutch, "", Language::Dutch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preferred);
        EXPECT_EQ(resolve_language(c.choice, c.preferred), c.resolved);
    }
}

// Builds a record completed the given number of minutes after midnight UTC on one fixed day. The
// tests below use the duration as a label to recognise records by. A null intention leaves the
// field unset.
SessionRecord rec(int minute, std::uint32_t seconds, const char* intention = nullptr) {
    SessionRecord r;
    r.completed_at = Instant{std::chrono::sys_days{std::chrono::year{2024} / 3 / 4}} + std::chrono::minutes(minute);
    r.duration_seconds = seconds;
    if (intention) r.intention = intention;
    return r;
}

// By label the history grows as 1, then 2 1, then 2 1 3, then 2 1 3 4. Record 5 shares minute 30
// with 1 and 3, so it goes behind them but before 4.
TEST(AppendSession, KeepsTheHistoryInOrderAndEqualInstantsInArrival) {
    SessionHistory history;
    append_session(history, rec(30, 1));
    append_session(history, rec(10, 2));
    append_session(history, rec(30, 3));  // same instant as the first: after it
    append_session(history, rec(40, 4));
    append_session(history, rec(30, 5));
    std::vector<std::uint32_t> order;
    for (const auto& r : history) order.push_back(r.duration_seconds);
    EXPECT_THAT(order, ::testing::ElementsAre(2, 1, 3, 5, 4));
}

TEST(AppendSession, PutsAnUnsortedStoredHistoryInOrder) {
    SessionHistory history{rec(50, 1), rec(20, 2), rec(50, 3), rec(5, 4)};
    // The append has to order what was already there as well. The stored records sort to 4 2 1 3,
    // with 1 before 3 because they share minute 50 and keep their order. Record 5 at minute 20
    // then lands right behind 2.
    append_session(history, rec(20, 5));
    std::vector<std::uint32_t> order;
    for (const auto& r : history) order.push_back(r.duration_seconds);
    EXPECT_THAT(order, ::testing::ElementsAre(4, 2, 5, 1, 3));
}

TEST(Defaults, AreTheStartOfACycleAndTheUsualSettings) {
    const TimerState s;
    EXPECT_EQ(s.phase, Phase::Focus);
    EXPECT_EQ(s.cycle_index, 1u);
    EXPECT_TRUE(is_idle(s));
    EXPECT_FALSE(s.is_extension);
    EXPECT_FALSE(s.intention.has_value());
    EXPECT_FALSE(s.focus_minutes.has_value());
    const TimerSettings t;
    // Default settings must already lie within the limits, so limiting them changes nothing.
    EXPECT_EQ(limit_settings(t), t);
    EXPECT_EQ(t.language, Language::System);
    EXPECT_TRUE(t.sound_enabled);
    EXPECT_TRUE(t.notifications_enabled);
    EXPECT_TRUE(t.show_seconds);
    EXPECT_FALSE(t.close_to_tray);
}

}  // namespace
}  // namespace fltest

/*
 * Checks the English and Dutch texts for durations, counts, goals and the state of the timer. Most
 * tests walk a table of inputs and expected strings, so a new case is one more row. The status
 * test builds a timer state from each row and asks for both the line and the remaining seconds at
 * one fixed instant. No test reads the real clock, so the results do not depend on when they run.
 */
#include "text/format.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "text/text.hpp"

using namespace fernlark;
using namespace std::chrono;

TEST(Format, MinutesSessionsAndDaysInBothLanguages) {
    struct Case {
        std::string (*fn)(Language, std::uint64_t);
        std::uint64_t n;
        const char* en;
        const char* nl;
    };
    // The rows sit on the edges: 59 is still minutes, 60 drops the empty minutes part, and 1500
    // gives 25 h because hours do not roll over into days. Zero takes the plural, one the
    // singular.
    const Case cases[] = {
        {format_minutes, 0, "0 min", "0 min"},     {format_minutes, 59, "59 min", "59 min"},
        {format_minutes, 60, "1 h", "1 u"},        {format_minutes, 61, "1 h 1 min", "1 u 1 min"},
        {format_minutes, 65, "1 h 5 min", "1 u 5 min"}, {format_minutes, 1500, "25 h", "25 u"},
        {format_sessions, 0, "0 sessions", "0 sessies"}, {format_sessions, 1, "1 session", "1 sessie"},
        {format_sessions, 2, "2 sessions", "2 sessies"}, {format_days, 0, "0 days", "0 dagen"},
        {format_days, 1, "1 day", "1 dag"},          {format_days, 12, "12 days", "12 dagen"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.fn(Language::English, c.n), c.en) << c.n;
        EXPECT_EQ(c.fn(Language::Dutch, c.n), c.nl) << c.n;
    }
}

TEST(Format, SessionsAgainstAGoalTakeTheSingularForAGoalOfOne) {
    struct Case {
        std::uint64_t sessions, goal;
        const char* en;
        const char* nl;
    };
    // The noun follows the goal and not the count: 3 of 1 keeps "session", while 0 of 2 takes
    // "sessions".
    const Case cases[] = {
        {0, 1, "0 of 1 session", "0 van 1 sessie"},
        {1, 1, "1 of 1 session", "1 van 1 sessie"},
        {3, 1, "3 of 1 session", "3 van 1 sessie"},
        {0, 2, "0 of 2 sessions", "0 van 2 sessies"},
        {15, 16, "15 of 16 sessions", "15 van 16 sessies"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(format_sessions_of_goal(Language::English, c.sessions, c.goal), c.en);
        EXPECT_EQ(format_sessions_of_goal(Language::Dutch, c.sessions, c.goal), c.nl);
    }
}

TEST(Format, FillReplacesPlaceholdersInOrder) {
    EXPECT_EQ(fill("{} of {} sessions", {"3", "16"}), "3 of 16 sessions");
    // An argument without a placeholder is ignored, and a placeholder without an argument stays in
    // the text as it is.
    EXPECT_EQ(fill("no placeholders", {"x"}), "no placeholders");
    EXPECT_EQ(fill("{} {}", {"only"}), "only {}");
}

// The line, and the remaining seconds panels get with it: they change together.
TEST(StatusLine, FollowsTheTimerInBothLanguages) {
    const Instant now = Instant{sys_days{2026y / December / 16d}.time_since_epoch() + 10h};
    // A running timer holds its end time, not the time left, so the end is placed relative to now.
    // Milliseconds keep the fraction that the rounding rows need.
    const auto running = [&](double seconds_left) { return Status{Running{now + milliseconds{static_cast<long>(seconds_left * 1000)}}}; };
    struct Case {
        Phase phase;
        std::uint32_t cycle;
        bool extension;
        Status status;
        bool show_seconds;
        Language language;
        const char* line;
        std::uint64_t shown_seconds;
    };
    // Without seconds, a running focus rounds up to whole minutes, and the shown seconds follow:
    // 1440.2 s gives 25 min and 1500, exactly 1440 s gives 24 min. Breaks and paused timers show
    // the clock even when show_seconds is false. With a clock the rounding is to whole seconds, so
    // 298.9 s gives 4:59 and 299.
    const Case cases[] = {
        {Phase::Focus, 1, false, Idle{}, true, Language::English, "Fernlark", 1500},
        {Phase::Break, 4, false, Idle{}, true, Language::Dutch, "Fernlark", 900},
        {Phase::Focus, 1, false, running(24 * 60 + 0.2), false, Language::English, "Focus Time \u00B7 25 min", 1500},
        {Phase::Focus, 1, false, running(24 * 60), false, Language::English, "Focus Time \u00B7 24 min", 1440},
        {Phase::Focus, 1, true, running(100), false, Language::English, "Extra Focus \u00B7 2 min", 120},
        {Phase::Focus, 1, false, running(1499.2), true, Language::English, "Focus Time \u00B7 25:00", 1500},
        {Phase::Break, 1, false, running(299.5), false, Language::English, "Break Time \u00B7 5:00", 300},
        {Phase::Break, 2, false, running(298.9), false, Language::English, "Break Time \u00B7 4:59", 299},
        {Phase::Focus, 1, false, Paused{1500.0}, false, Language::Dutch, "Focustijd \u00B7 25:00 (Gepauzeerd)", 1500},
        {Phase::Break, 4, false, Paused{900.0}, true, Language::English, "Long Break \u00B7 15:00 (Paused)", 900},
        {Phase::Focus, 3, true, Paused{247.0}, true, Language::Dutch, "Extra focus \u00B7 4:07 (Gepauzeerd)", 247},
        {Phase::Focus, 1, false, Paused{6300.0}, true, Language::English, "Focus Time \u00B7 105:00 (Paused)", 6300},
    };
    for (const Case& c : cases) {
        TimerState state;
        state.phase = c.phase;
        state.cycle_index = c.cycle;
        state.is_extension = c.extension;
        state.status = c.status;
        // The other settings keep their defaults, and the idle rows with 1500 and 900 seconds rely
        // on them.
        TimerSettings settings;
        settings.show_seconds = c.show_seconds;
        EXPECT_EQ(status_line(state, settings, now, c.language), c.line);
        EXPECT_EQ(shown_remaining_seconds(state, settings, now), c.shown_seconds) << c.line;
    }
}

TEST(StatusLine, WindowTitleAddsTheProgramNameExceptWhenIdle) {
    // The idle line is the program name itself, so adding the name again would double it.
    EXPECT_EQ(window_title("Fernlark"), "Fernlark");
    EXPECT_EQ(window_title("Focus Time \u00B7 25:00"), "Focus Time \u00B7 25:00 \u2013 Fernlark");
}

TEST(StatusLine, ClockTextSaturatesAndRoundsUp) {
    // Negative and NaN inputs count as zero, and any started second counts as a whole one. 1e300
    // does not fit in 64 bits, where a plain cast would be undefined, so the result stops at the
    // largest value.
    EXPECT_EQ(ceil_seconds(-3.0), 0u);
    EXPECT_EQ(ceil_seconds(0.001), 1u);
    EXPECT_EQ(ceil_seconds(std::nan("")), 0u);
    EXPECT_EQ(ceil_seconds(1e300), UINT64_MAX);
    EXPECT_EQ(format_clock(0), "0:00");
    EXPECT_EQ(format_clock(247), "4:07");
}

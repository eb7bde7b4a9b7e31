// The stored files are compared as whole texts: layout, key order and every
// escape matter, because other builds and hand edits read them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "store/formats.hpp"
#include "store/json_writer.hpp"

namespace fernlark {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

// Adds the time of day to midnight UTC of the date. The parameter is in nanoseconds, so a call can
// mix units, as in 9h + 25min + 250ms, and loses nothing in the conversion.
Instant at(year_month_day day, nanoseconds time_of_day) { return Instant{sys_days{day}} + time_of_day; }

// A changed default, a moved key, another indent or a newline after the closing brace all fail
// this test. An unset user name is stored as an empty string, not as null.
TEST(FormatsWrite, DefaultSettingsFileIsExact) {
    EXPECT_EQ(settings_to_json(TimerSettings{}),
              "{\n"
              "  \"focus_minutes\": 25,\n"
              "  \"break_minutes\": 5,\n"
              "  \"long_break_minutes\": 15,\n"
              "  \"weekly_goal\": 16,\n"
              "  \"auto_start_break\": false,\n"
              "  \"auto_start_focus\": false,\n"
              "  \"sound_enabled\": true,\n"
              "  \"notifications_enabled\": true,\n"
              "  \"show_seconds\": true,\n"
              "  \"close_to_tray\": false,\n"
              "  \"user_name\": \"\",\n"
              "  \"language\": \"system\"\n"
              "}");
}

TEST(FormatsWrite, ChangedSettingsNeverStoreTheTimeScale) {
    TimerSettings s;
    s.focus_minutes = 50;
    s.weekly_goal = 60;
    s.auto_start_focus = true;
    s.sound_enabled = false;
    s.user_name = "Sanne \"de\" Vries";
    s.language = Language::Dutch;
    // Given a value of its own so that the last check means something: the field is set, yet its
    // key must not appear in the text.
    s.seconds_per_minute = 1.5;
    const std::string text = settings_to_json(s);
    EXPECT_NE(text.find("  \"focus_minutes\": 50,\n"), std::string::npos);
    // The fragment runs on to the closing brace, so it also pins language as the last key with no
    // comma after it.
    EXPECT_NE(text.find("  \"user_name\": \"Sanne \\\"de\\\" Vries\",\n  \"language\": \"dutch\"\n}"), std::string::npos);
    EXPECT_EQ(text.find("seconds_per_minute"), std::string::npos);
}

TEST(FormatsWrite, PausedTimerFileIsExact) {
    TimerState state;
    state.cycle_index = 2;
    state.status = Paused{754.567};
    state.intention = "Thesis chapter 2";
    EXPECT_EQ(timer_to_json(state),
              "{\n"
              "  \"phase\": \"focus\",\n"
              "  \"cycle_index\": 2,\n"
              "  \"status\": {\n"
              "    \"kind\": \"paused\",\n"
              "    \"remaining_seconds\": 754.567\n"
              "  },\n"
              "  \"is_extension\": false,\n"
              "  \"intention\": \"Thesis chapter 2\",\n"
              "  \"focus_minutes\": null\n"
              "}");
}

// An idle status has no key besides its kind. The unset intention and focus_minutes are written as
// null here, whereas the sessions file leaves a missing intention out.
TEST(FormatsWrite, DefaultAndRunningTimerFilesAreExact) {
    EXPECT_EQ(timer_to_json(TimerState{}),
              "{\n"
              "  \"phase\": \"focus\",\n"
              "  \"cycle_index\": 1,\n"
              "  \"status\": {\n"
              "    \"kind\": \"idle\"\n"
              "  },\n"
              "  \"is_extension\": false,\n"
              "  \"intention\": null,\n"
              "  \"focus_minutes\": null\n"
              "}");

    TimerState running;
    running.phase = Phase::Break;
    running.cycle_index = 4;
    // A running timer stores the instant at which it ends, not the seconds left as a paused one
    // does, so the keys inside status depend on its kind.
    running.status = Running{at(2026y / March / 2, 9h + 25min + 250ms)};
    running.focus_minutes = 50;
    EXPECT_EQ(timer_to_json(running),
              "{\n"
              "  \"phase\": \"break\",\n"
              "  \"cycle_index\": 4,\n"
              "  \"status\": {\n"
              "    \"kind\": \"running\",\n"
              "    \"end\": \"2026-03-02T09:25:00.250Z\"\n"
              "  },\n"
              "  \"is_extension\": false,\n"
              "  \"intention\": null,\n"
              "  \"focus_minutes\": 50\n"
              "}");
}

TEST(FormatsWrite, SessionsFileIsExactAndOmitsAMissingIntention) {
    const SessionHistory history = {
        {at(2026y / March / 2, 9h + 25min), 1500, "Thesis chapter 2"},
        {at(2026y / March / 2, 10h + 25min + 123456700ns), 1800, std::nullopt},
    };
    EXPECT_EQ(sessions_to_json(history),
              "[\n"
              "  {\n"
              "    \"completed_at\": \"2026-03-02T09:25:00Z\",\n"
              "    \"duration_seconds\": 1500,\n"
              "    \"intention\": \"Thesis chapter 2\"\n"
              "  },\n"
              "  {\n"
              "    \"completed_at\": \"2026-03-02T10:25:00.123456700Z\",\n"
              "    \"duration_seconds\": 1800\n"
              "  }\n"
              "]");
    // An empty history is the two brackets alone, with no line break between them.
    EXPECT_EQ(sessions_to_json({}), "[]");
}

// The fraction takes the smallest of the four widths that loses nothing. 250ms gives .250 and 1us
// gives .000001, but 123456700ns has 700ns below the microsecond, so it needs all nine digits and
// keeps its trailing zeros.
TEST(FormatsWrite, InstantsUseZeroThreeSixOrNineFractionDigits) {
    // The last rows are the edges. One nanosecond before the epoch must round down to second 59 of
    // the day before, with a positive fraction of .999999999. Midnight of the day that holds
    // Instant::min() lies outside the range, so splitting off the date in plain 64-bit nanoseconds
    // would overflow.
    const struct {
        Instant instant;
        const char* text;
    } cases[] = {
        {at(2026y / March / 2, 9h + 25min), "2026-03-02T09:25:00Z"},
        {at(2026y / March / 2, 9h + 25min + 250ms), "2026-03-02T09:25:00.250Z"},
        {at(2026y / March / 2, 9h + 25min + 1us), "2026-03-02T09:25:00.000001Z"},
        {at(2026y / March / 2, 9h + 25min + 123456700ns), "2026-03-02T09:25:00.123456700Z"},
        {at(2026y / March / 2, 9h + 25min + 1ns), "2026-03-02T09:25:00.000000001Z"},
        {at(2024y / February / 29, 23h + 59min + 59s + 999999999ns), "2024-02-29T23:59:59.999999999Z"},
        {Instant{}, "1970-01-01T00:00:00Z"},
        {Instant{} - 1ns, "1969-12-31T23:59:59.999999999Z"},
        {Instant::min(), "1677-09-21T00:12:43.145224192Z"},
        {Instant::max(), "2262-04-11T23:47:16.854775807Z"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_instant(c.instant), c.text);
        EXPECT_EQ(parse_instant(c.text), c.instant) << c.text;
    }
}

// Digits are the fewest that read back as the same double. Whole numbers gain ".0", placed before
// an exponent: 1e21 becomes 1.0e+21, while 5e-324 stays as it is. JSON has no NaN or infinity, so
// NaN becomes 0.0 and the infinities become the largest finite double of their sign.
TEST(FormatsWrite, FloatsAreShortestAndAlwaysHaveAFraction) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {754.567, "754.567"},
        {1500.0, "1500.0"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {0.1, "0.1"},
        {-2.5, "-2.5"},
        {1e21, "1.0e+21"},
        {1.5e300, "1.5e+300"},
        {5e-324, "5e-324"},
        {std::numeric_limits<double>::quiet_NaN(), "0.0"},
        {std::numeric_limits<double>::infinity(), "1.7976931348623157e+308"},
        {-std::numeric_limits<double>::infinity(), "-1.7976931348623157e+308"},
    };
    for (const auto& c : cases) {
        std::string out;
        append_json_double(out, c.value);
        EXPECT_EQ(out, c.text);
        // The replaced values cannot come back equal, so the round trip leaves them out. It goes
        // through a whole timer file, which also shows that a negative remainder such as -2.5 is
        // not clamped.
        if (std::isfinite(c.value)) {
            TimerState state;
            state.status = Paused{c.value};
            const auto back = parse_timer(timer_to_json(state));
            ASSERT_TRUE(back) << back.error();
            // Negative zero equals zero in this comparison, so its sign is checked by the text
            // comparison above alone.
            EXPECT_EQ(std::get<Paused>(back->status).remaining_seconds, c.value) << c.text;
        }
    }
}

TEST(FormatsWrite, StringsEscapeOnlyWhatJsonRequires) {
    const struct {
        // A std::string because one case holds a NUL byte. Its length of 22 is given explicitly,
        // as construction from the bare literal would stop at that NUL.
        std::string text;
        const char* json;
    } cases[] = {
        {"plain", R"("plain")"},
        {"quote \" backslash \\ slash /", R"("quote \" backslash \\ slash /")"},
        {"\n\r\t\b\f", R"("\n\r\t\b\f")"},
        {std::string("nul \0 one \x01 us \x1f del \x7f", 22), "\"nul \\u0000 one \\u0001 us \\u001f del \x7f\""},
        {"Scriptie ü — 論文 😀", "\"Scriptie ü — 論文 😀\""},
        {"bad \xff byte \xc3", "\"bad \xEF\xBF\xBD byte \xEF\xBF\xBD\""},
    };
    for (const auto& c : cases) {
        std::string out;
        append_json_string(out, c.text);
        EXPECT_EQ(out, c.json);
    }
    // Whatever the text, the file reads back (invalid bytes as U+FFFD).
    TimerState state;
    // The literal has seven characters, so a length of 8 takes in its terminating NUL as well. The
    // expected text has 10 because the one invalid byte grows to three.
    state.intention = std::string("a\0b\x1f\"\\\xff", 8);
    const auto back = parse_timer(timer_to_json(state));
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back->intention, std::string("a\0b\x1f\"\\\xEF\xBF\xBD", 10));
}

TEST(FormatsWrite, EverythingWrittenReadsBackEqual) {
    TimerSettings settings;
    // The largest 32-bit unsigned value; a parser that went through a signed int would lose it.
    settings.focus_minutes = 4294967295u;
    settings.close_to_tray = true;
    settings.user_name = "Jörg\n";
    settings.language = Language::English;
    // The time scale is left alone above because it is not stored, so a changed one could not come
    // back equal.
    EXPECT_EQ(parse_settings(settings_to_json(settings)).value(), settings);

    TimerState timer;
    timer.phase = Phase::Break;
    timer.cycle_index = 0;
    timer.status = Running{at(2031y / December / 31, 23h + 59min + 59s + 1ms)};
    timer.is_extension = true;
    // An empty intention and a focus length of 0 are values that are present; neither may come
    // back as nullopt.
    timer.intention = "";
    timer.focus_minutes = 0;
    EXPECT_EQ(parse_timer(timer_to_json(timer)).value(), timer);

    // Both records share one instant and must both survive, in this order. The first has an empty
    // intention and the second has none.
    const SessionHistory history = {{Instant{} + 1ns, 0, ""}, {Instant{} + 1ns, 4294967295u, std::nullopt}};
    EXPECT_EQ(parse_sessions(sessions_to_json(history)).value(), history);
}

}  // namespace
}  // namespace fernlark

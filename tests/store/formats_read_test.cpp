// The reading rules, one table with good and bad texts per rule; then the
// values that the good texts must produce.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "store/formats.hpp"

namespace fernlark {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

// Selects the reader for a row, so that one table can hold cases for three functions with
// different result types.
enum class File { Settings, Timer, Sessions };

// Reduces the three result types to their error text. The tests rely on error() being callable
// after a success too, where it must be empty: an empty string is what counts as accepted.
std::string error_of(File file, std::string_view text) {
    switch (file) {
        case File::Settings: return parse_settings(text).error();
        case File::Timer: return parse_timer(text).error();
        case File::Sessions: return parse_sessions(text).error();
    }
    // Reached only with a value outside the enumerators; it gives the function a result on that
    // path as well.
    return {};
}

// One row: a text, the reader it is meant for and whether that reader must accept it. The rule
// number serves as a label in the failure message and does not affect the check.
struct Case {
    const char* rule;
    File file;
    // A std::string and not a C string, because some rows contain a NUL byte. They pass an
    // explicit length, such as 3 for {} followed by NUL; without it the text would end at the NUL
    // and {} would be accepted.
    std::string text;
    bool ok;
};

// Joins adjacent string literals, so the argument must itself be a literal; a raw one works.
// TIMER_WITH_STATUS(R"(null)") gives {"status": null}. The argument is the complete status value,
// so it can also be an array or a string.
#define TIMER_WITH_STATUS(status) "{\"status\": " status "}"
// The argument is the list of members without braces, again as a literal; the result is a history
// with one record written as an object.
#define ONE_SESSION(members) "[{" members "}]"
constexpr const char* kAt = "\"2026-03-02T09:25:00Z\"";

// Rows are grouped by rule, and the last group returns to rules 1, 4 and 8 with huge numbers. Good
// and bad rows often differ in a single detail, so that a failure points at one rule. Twelve
// settings in an array are accepted and a thirteenth value is not; a timer takes at most six
// values and a session at most three. Values that are not needed are not checked for type: an idle
// status may have "end": 5, and Focus_Minutes with a capital is an unknown key, so its string
// value does no harm.
const Case kCases[] = {
    // 1. Exact keys; unknown keys skipped with any value; no key twice.
    {"1", File::Settings, R"({"theme": {"a": [1, {"b": null}], "c": "x"}, "focus_minutes": 30})", true},
    {"1", File::Settings, R"({"Focus_Minutes": "not even a number"})", true},
    {"1", File::Settings, R"({"focus_minutes": 30, "focus_minutes": 30})", false},
    {"1", File::Settings, R"({"theme": 1, "theme": 1})", false},
    {"1", File::Settings, R"({"theme": {"a": 1, "a": 2}})", false},
    {"1", File::Timer, TIMER_WITH_STATUS(R"({"kind": "idle", "kind": "idle"})"), false},
    {"1", File::Sessions, R"([{"completed_at": "2026-03-02T09:25:00Z", "duration_seconds": 1, "duration_seconds": 1}])", false},
    // 2. Missing keys: defaults, except the two a session needs.
    {"2", File::Settings, "{}", true},
    {"2", File::Timer, "{}", true},
    {"2", File::Sessions, R"([{"completed_at": "2026-03-02T09:25:00Z", "duration_seconds": 1500}])", true},
    {"2", File::Sessions, R"([{"completed_at": "2026-03-02T09:25:00Z", "duration_seconds": 1500, "intention": null}])", true},
    {"2", File::Sessions, R"([{"duration_seconds": 1500, "intention": "x"}])", false},
    {"2", File::Sessions, R"([{"completed_at": "2026-03-02T09:25:00Z"}])", false},
    {"2", File::Sessions, R"([{}])", false},
    // 3. Records as arrays: shorter takes defaults, longer fails, a session needs two values.
    {"3", File::Settings, "[30, 5]", true},
    {"3", File::Settings, "[]", true},
    {"3", File::Settings, R"([25, 5, 15, 16, false, false, true, true, true, false, "", "system"])", true},
    {"3", File::Settings, R"([25, 5, 15, 16, false, false, true, true, true, false, "", "system", 1])", false},
    {"3", File::Timer, R"(["break", 4, {"kind": "idle"}, false, null, null])", true},
    {"3", File::Timer, R"(["break", 4, {"kind": "idle"}, false, null, null, null])", false},
    {"3", File::Sessions, R"([["2026-03-02T09:25:00Z", 1500], ["2026-03-02T09:25:00Z", 60, "x"]])", true},
    {"3", File::Sessions, R"([["2026-03-02T09:25:00Z"]])", false},
    {"3", File::Sessions, R"([["2026-03-02T09:25:00Z", 1500, null, 1]])", false},
    {"3", File::Sessions, R"([1500])", false},
    // 4. Types: unsigned 32-bit integers only; null only where optional.
    {"4", File::Settings, R"({"focus_minutes": 4294967295})", true},
    {"4", File::Settings, R"({"focus_minutes": 25.0})", false},
    {"4", File::Settings, R"({"focus_minutes": -1})", false},
    {"4", File::Settings, R"({"focus_minutes": -0})", false},
    {"4", File::Settings, R"({"focus_minutes": 1e2})", false},
    {"4", File::Settings, R"({"focus_minutes": 4294967296})", false},
    {"4", File::Settings, R"({"focus_minutes": 18446744073709551616})", false},
    {"4", File::Settings, R"({"focus_minutes": "25"})", false},
    {"4", File::Settings, R"({"focus_minutes": null})", false},
    {"4", File::Settings, R"({"sound_enabled": 1})", false},
    {"4", File::Settings, R"({"user_name": null})", false},
    {"4", File::Settings, R"({"user_name": 7})", false},
    {"4", File::Settings, R"({"user_name": "\ud83d\ude00 \u00e9"})", true},
    {"4", File::Settings, R"({"user_name": "\ude00"})", false},
    {"4", File::Settings, R"({"user_name": "\ud83d"})", false},
    {"4", File::Timer, R"({"focus_minutes": null, "intention": null})", true},
    {"4", File::Timer, R"({"focus_minutes": 50, "intention": "x"})", true},
    {"4", File::Timer, R"({"cycle_index": null})", false},
    {"4", File::Timer, R"({"is_extension": null})", false},
    {"4", File::Timer, R"({"intention": 5})", false},
    {"4", File::Timer, TIMER_WITH_STATUS(R"({"kind": "paused", "remaining_seconds": -2.5e1})"), true},
    {"4", File::Timer, TIMER_WITH_STATUS(R"({"kind": "paused", "remaining_seconds": 7})"), true},
    {"4", File::Timer, TIMER_WITH_STATUS(R"({"kind": "paused", "remaining_seconds": "7"})"), false},
    {"4", File::Timer, TIMER_WITH_STATUS(R"({"kind": "paused", "remaining_seconds": null})"), false},
    {"4", File::Sessions, R"([{"completed_at": null, "duration_seconds": 1}])", false},
    {"4", File::Sessions, R"([{"completed_at": "2026-03-02T09:25:00Z", "duration_seconds": 1.5}])", false},
    // 5. The names, exactly and in lower case.
    {"5", File::Settings, R"({"language": "dutch"})", true},
    {"5", File::Settings, R"({"language": "English"})", false},
    {"5", File::Settings, R"({"language": "german"})", false},
    {"5", File::Timer, R"({"phase": "break"})", true},
    {"5", File::Timer, R"({"phase": "Focus"})", false},
    {"5", File::Timer, R"({"phase": "long_break"})", false},
    {"5", File::Timer, TIMER_WITH_STATUS(R"({"kind": "Idle"})"), false},
    // 6. The status: an object, "kind" anywhere and required, the data its variant needs.
    {"6", File::Timer, TIMER_WITH_STATUS(R"({"end": "2026-03-02T09:25:00Z", "kind": "running"})"), true},
    {"6", File::Timer, TIMER_WITH_STATUS(R"({"kind": "idle", "colour": [1, 2], "end": 5})"), true},
    {"6", File::Timer, TIMER_WITH_STATUS(R"({"remaining_seconds": 1, "end": {"x": 1}, "kind": "paused"})"), true},
    {"6", File::Timer, TIMER_WITH_STATUS(R"(["idle"])"), false},
    {"6", File::Timer, TIMER_WITH_STATUS(R"("idle")"), false},
    {"6", File::Timer, TIMER_WITH_STATUS(R"(null)"), false},
    {"6", File::Timer, TIMER_WITH_STATUS(R"({"end": "2026-03-02T09:25:00Z"})"), false},
    {"6", File::Timer, TIMER_WITH_STATUS(R"({"kind": "running"})"), false},
    {"6", File::Timer, TIMER_WITH_STATUS(R"({"kind": "running", "end": 5})"), false},
    {"6", File::Timer, TIMER_WITH_STATUS(R"({"kind": "paused", "end": "2026-03-02T09:25:00Z"})"), false},
    // 7. RFC 3339 instants, any offset.
    {"7", File::Sessions, ONE_SESSION(R"("completed_at": "2026-03-02T10:25:00+01:00", "duration_seconds": 1)"), true},
    {"7", File::Sessions, ONE_SESSION(R"("completed_at": "2026-03-02t09:25:00.5z", "duration_seconds": 1)"), true},
    {"7", File::Sessions, ONE_SESSION(R"("completed_at": "2026-03-02 09:25:00Z", "duration_seconds": 1)"), false},
    {"7", File::Sessions, ONE_SESSION(R"("completed_at": "2026-03-02T09:25:00", "duration_seconds": 1)"), false},
    {"7", File::Sessions, ONE_SESSION(R"("completed_at": "2026-02-29T09:25:00Z", "duration_seconds": 1)"), false},
    {"7", File::Sessions, ONE_SESSION(R"("completed_at": "2026-03-02T09:25:00+0100", "duration_seconds": 1)"), false},
    {"7", File::Sessions, ONE_SESSION(R"("completed_at": "2026-03-02T09:25:00.Z", "duration_seconds": 1)"), false},
    {"7", File::Sessions, ONE_SESSION(R"("completed_at": 1772443500, "duration_seconds": 1)"), false},
    // 8. The top-level value, and nothing but space, tab, LF and CR around it.
    {"8", File::Sessions, "[]", true},
    {"8", File::Sessions, " \t\r\n[]\n\r\t ", true},
    {"8", File::Sessions, "{}", false},
    {"8", File::Sessions, "", false},
    {"8", File::Sessions, " \n ", false},
    {"8", File::Settings, "null", false},
    {"8", File::Settings, "25", false},
    {"8", File::Settings, "\xEF\xBB\xBF{}", false},
    {"8", File::Settings, "\f{}", false},
    {"8", File::Settings, "/* note */ {}", false},
    {"8", File::Settings, "{} // note", false},
    {"8", File::Settings, "{}{}", false},
    {"8", File::Settings, "{} x", false},
    {"8", File::Settings, std::string("{}\0", 3), false},
    {"8", File::Settings, std::string("{\"user_name\": \"a\0b\"}", 20), false},
    {"8", File::Settings, R"({"focus_minutes": 25,})", false},
    {"8", File::Settings, "{'focus_minutes': 25}", false},
    {"8", File::Timer, TIMER_WITH_STATUS(R"({"kind": "paused", "remaining_seconds": NaN})"), false},
    // Any JSON number, however large or small, where any number is accepted or
    // the key is unknown.
    {"4", File::Timer, TIMER_WITH_STATUS(R"({"kind": "paused", "remaining_seconds": 1e400})"), true},
    {"4", File::Timer, TIMER_WITH_STATUS(R"({"kind": "paused", "remaining_seconds": -1E+400})"), true},
    {"4", File::Timer, TIMER_WITH_STATUS(R"({"kind": "paused", "remaining_seconds": 1e-400})"), true},
    {"4", File::Timer, TIMER_WITH_STATUS(R"({"kind": "paused", "remaining_seconds": )" + std::string(400, '9') + "}"), true},
    {"1", File::Settings, R"({"theme": 1e400, "focus_minutes": 30})", true},
    {"1", File::Settings, R"({"theme": [-1e400, 0.1e-99999999999999999999]})", true},
    {"1", File::Settings, "{\"theme\": -" + std::string(400, '1') + ", \"focus_minutes\": 30}", true},
    {"1", File::Sessions, "[[\"2026-03-02T09:25:00Z\", 1, null, 1e400]]", false},  // still one value too many
    {"4", File::Settings, R"({"focus_minutes": 1e400})", false},
    {"4", File::Settings, "{\"focus_minutes\": " + std::string(400, '1') + "}", false},
    {"8", File::Settings, R"({"theme": 1e400 x})", false},
    {"8", File::Settings, R"({"theme": 1e400, "focus_minutes": 01})", false},
    {"8", File::Settings, R"({"theme": 1e400, "focus_minutes": -})", false},
    {"8", File::Settings, R"({"theme": 1e400, "focus_minutes": 1.})", false},
};

TEST(FormatsRead, EachRuleAcceptsAndRejects) {
    // For whole numbers the written form matters as well as the value: 25.0 and 1e2 are rejected
    // although both are whole, and so is -0. The limit is that of 32 bits: 4294967295 is accepted
    // and 4294967296 is not. 18446744073709551616 is 2 to the power 64, so a reader that first
    // wrapped it to 64 bits would see 0 and accept it by mistake.
    for (const Case& c : kCases) {
        const std::string error = error_of(c.file, c.text);
        // Comparing the two flags catches both directions, a good text that is refused and a bad
        // one that gets through. EXPECT lets the loop go on, so one run lists all failing rows.
        EXPECT_EQ(error.empty(), c.ok) << "rule " << c.rule << ": " << c.text << "\n  error: " << error;
    }
}

TEST(FormatsRead, GoodTextsGiveTheirValues) {
    // The table above shows merely that a text is accepted; here the results are inspected. The
    // unknown key comes first, so skipping it must leave the reader in the right place for the
    // keys after it.
    const auto settings = parse_settings(R"({"theme": "dark", "focus_minutes": 300, "language": "dutch"})");
    ASSERT_TRUE(settings) << settings.error();
    EXPECT_EQ(settings->focus_minutes, 300u);  // limiting is the store's job
    EXPECT_EQ(settings->language, Language::Dutch);
    // The key is absent from the text, so the default stays in place.
    EXPECT_EQ(settings->break_minutes, 5u);

    // Array values are assigned by position, focus minutes first and break minutes second. The 5
    // equals the default, so setting focus_minutes alone describes the full expected result.
    const auto short_array = parse_settings("[30, 5]");
    ASSERT_TRUE(short_array);
    TimerSettings expected;
    expected.focus_minutes = 30;
    EXPECT_EQ(*short_array, expected);

    // The end comes before kind, so the reader cannot know yet whether it will need it. It has to
    // hold on to the value until the kind is known.
    const auto running = parse_timer(R"({"status": {"end": "2026-03-02T10:25:00.123456789+01:00", "kind": "running"},
                                         "phase": "break", "cycle_index": 7})");
    ASSERT_TRUE(running) << running.error();
    EXPECT_EQ(running->phase, Phase::Break);
    EXPECT_EQ(running->cycle_index, 7u);  // kept as read
    // 10:25 at +01:00 is 09:25 in UTC, and the nine fraction digits are kept to the nanosecond.
    // std::get throws if the status holds another variant, which also fails the test.
    EXPECT_EQ(std::get<Running>(running->status).end,
              Instant{sys_days{2026y / March / 2}} + 9h + 25min + 123456789ns);

    const auto paused = parse_timer(R"({"status": {"kind": "paused", "remaining_seconds": 754.567}})");
    ASSERT_TRUE(paused);
    // Exact equality is intended: both the reader and the compiler must give the double nearest to
    // 754.567.
    EXPECT_EQ(std::get<Paused>(paused->status).remaining_seconds, 754.567);

    // The same record in three shapes: an object with a null intention, an array, and an object
    // with its keys in another order.
    const auto sessions = parse_sessions(R"([
        {"completed_at": "2026-03-02T09:25:00-05:30", "duration_seconds": 1500, "intention": null},
        ["2026-03-02T09:25:00.123456789123Z", 60, ""],
        {"intention": "Scriptie ü", "duration_seconds": 0, "completed_at": "1999-12-31T23:59:60Z"}])");
    ASSERT_TRUE(sessions) << sessions.error();
    // ASSERT, because the checks below index the history and would read past its end if records
    // were missing.
    ASSERT_EQ(sessions->size(), 3u);
    const Instant day{sys_days{2026y / March / 2}};
    // A negative offset is added to reach UTC: 09:25 plus 5:30 is 14:55. The null intention is
    // read as no intention.
    EXPECT_EQ((*sessions)[0], (SessionRecord{day + 14h + 55min, 1500, std::nullopt}));
    // An empty intention stays an empty string and is not turned into a missing one.
    EXPECT_EQ((*sessions)[1], (SessionRecord{day + 9h + 25min + 123456789ns, 60, ""}));  // digits past ns dropped
    // Second 60, a leap second, is accepted and rolls over to the next second, here midnight on 1
    // January 2000. A duration of 0 is valid too.
    EXPECT_EQ((*sessions)[2], (SessionRecord{Instant{sys_days{2000y / January / 1}}, 0, "Scriptie ü"}));
}

// The remaining time is read as the double nearest to its text, ties to even;
// beyond the range of a double it saturates and below it it is 0.
TEST(FormatsRead, NumbersAreReadExactlyWhateverTheirSize) {
    constexpr double kMax = std::numeric_limits<double>::max();
    // Several rows sit right at a rounding boundary. 9007199254740993 is 2^53 + 1, halfway between
    // two doubles, and goes to the even one, 2^53. The long decimal ending in 3125 is exactly 1 +
    // 2^-53, again a tie, and gives 1.0; raising its last digit by one tips it to the next double.
    // 2e-324 is less than half of the smallest positive double, so it becomes 0.
    const struct {
        std::string text;
        double value;
    } cases[] = {
        {"754.567", 754.567},
        {"0.1e1", 1.0},
        {"-0", -0.0},
        {"2.2250738585072011e-308", 2.2250738585072011e-308},
        {"9007199254740993", 9007199254740992.0},
        {"1.00000000000000011102230246251565404236316680908203125", 1.0},
        {"1.00000000000000011102230246251565404236316680908203126", 1.0000000000000002},
        {"4.9406564584124654e-324", 4.9406564584124654e-324},
        {"2e-324", 0.0},
        {"1e400", kMax},
        {"-1e400", -kMax},
        {"1e-400", 0.0},
        {"-1e-400", -0.0},
        {"0.00000000001e+411", kMax},
        {"100000e-99999999999999999999999", 0.0},
        {std::string(400, '9'), kMax},
        {"-" + std::string(400, '9') + ".5", -kMax},
        {"0." + std::string(400, '0') + "1e400", 0.1},
    };
    // Size has to be judged from digits and exponent together. 0.00000000001e+411 is 1e400 and
    // saturates, while 400 zeros after the point followed by 1e400 come to 1e-401 times 1e400, or
    // 0.1, an ordinary value that must not be treated as huge or tiny.
    for (const auto& c : cases) {
        const auto timer = parse_timer(R"({"status": {"kind": "paused", "remaining_seconds": )" + c.text + "}}");
        ASSERT_TRUE(timer) << c.text << ": " << timer.error();
        const double read = std::get<Paused>(timer->status).remaining_seconds;
        EXPECT_EQ(read, c.value) << c.text;
        // Comparing with == treats 0.0 and -0.0 as equal, so the sign is checked separately. It
        // must survive even when the value is rounded away: -1e-400 gives -0.0.
        EXPECT_EQ(std::signbit(read), std::signbit(c.value)) << c.text;
    }
}

// The reasons end up in the message shown to the user, so they must lead to the place in the file:
// a path such as [1].x, with records counted from 0, or a line and column. A value in an array
// record is named by its field, as in [0].duration_seconds. A line break inside a key is shown as
// \n, which keeps the report on one line.
TEST(FormatsRead, ReasonsNameThePlaceOfTheProblem) {
    const struct {
        File file;
        const char* text;
        const char* reason;
    } cases[] = {
        {File::Settings, "{\n  \"focus_minutes\": 25.0\n}",
         "focus_minutes: expected a whole number from 0 to 4294967295 at line 2, column "},
        {File::Timer, R"({"status": {"kind": "running"}})", "status: a running status needs end"},
        {File::Sessions, R"([{"completed_at": "2026-03-02T09:25:00Z", "duration_seconds": 1}, {"x": 1, "x": 2}])",
         "[1].x: this key occurs twice"},
        {File::Sessions, R"([["2026-03-02T09:25:00Z", "1"]])", "[0].duration_seconds: expected a whole number"},
        {File::Settings, "{\"a\": 1,\n}", "Missing a name for object member at line 2, column 1"},
        {File::Settings, "{\"\\n\": 1, \"\\n\": 1}", "\"\\n\": this key occurs twice"},
        // Read again with its numbers masked, a text with a huge number still
        // names the place of its problem.
        {File::Settings, "{\"theme\": 1e400,\n  \"focus_minutes\": 2.5}",
         "focus_minutes: expected a whole number from 0 to 4294967295 at line 2, column "},
        {File::Settings, "{\"theme\": 1e400,\n  \"focus_minutes\": 2.}", "at line 2, column 22"},
    };
    for (const auto& c : cases) {
        // A substring is searched for, so the rows fix the part that matters and may leave the
        // column open. Where a column is given it is counted from 1: in the last row two spaces,
        // the quoted key, the colon, a space and 2. fill 21 columns, so the brace where a digit
        // was expected is at 22.
        EXPECT_NE(error_of(c.file, c.text).find(c.reason), std::string::npos)
            << c.text << "\n  error: " << error_of(c.file, c.text);
    }
}

TEST(FormatsRead, InstantsOutsideTheRepresentableRangeAreRejected) {
    // The last instant that fits: 2^63 - 1 nanoseconds after 1970. One nanosecond more would
    // overflow and must be refused, not wrapped to a date in the past.
    EXPECT_TRUE(parse_instant("2262-04-11T23:47:16.854775807Z"));
    EXPECT_FALSE(parse_instant("2262-04-11T23:47:16.854775808Z"));
    EXPECT_FALSE(parse_instant("9999-12-31T23:59:59Z"));
    // The range has a lower end as well: signed 64-bit nanoseconds reach back to the year 1677.
    EXPECT_FALSE(parse_instant("0001-01-01T00:00:00Z"));
    // The local time lies beyond the limit, but one hour less is exactly the maximum. The range
    // must therefore be judged after the offset is applied. An empty result compares unequal, so a
    // rejection fails here without being dereferenced.
    EXPECT_EQ(parse_instant("2262-04-12T00:47:16.854775807+01:00"), Instant::max());
}

}  // namespace
}  // namespace fernlark

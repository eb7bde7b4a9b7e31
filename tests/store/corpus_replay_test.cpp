// Replays the fuzzer's seed corpus (and every crash input it ever found) through
// the readers on each test run.
#include <gtest/gtest.h>

#include <filesystem>

#include "store/formats.hpp"
#include "support/process.hpp"

namespace fernlark {
namespace {

namespace fs = std::filesystem;

// A rejected text must carry a reason. An accepted one is written and read again, and the values
// are compared instead of the texts, because unknown keys are accepted on reading but dropped on
// writing.
template <typename T, typename Write, typename Parse>
void expect_round_trip(const ParseResult<T>& parsed, Write write, Parse parse) {
    if (!parsed) {
        EXPECT_FALSE(parsed.error().empty());
        return;
    }
    const auto again = parse(write(parsed.value()));
    // A failure here leaves just this helper, so the other formats are still checked for the same
    // file.
    ASSERT_TRUE(again) << again.error();
    EXPECT_TRUE(again.value() == parsed.value());
}

TEST(CorpusReplay, EveryInputIsReadWithoutHarmAndAcceptedOnesRoundTrip) {
    const fs::path corpus = fs::path(FERNLARK_SOURCE_DIR) / "fuzz" / "corpus";
    int files = 0, accepted = 0;
    for (const auto& entry : fs::recursive_directory_iterator(corpus)) {
        if (!entry.is_regular_file()) continue;
        ++files;
        SCOPED_TRACE(entry.path().string());
        const std::string text = fltest::read_file(entry.path().string());
        const auto settings = parse_settings(text);
        const auto timer = parse_timer(text);
        const auto sessions = parse_sessions(text);
        // Each ok() adds 0 or 1, so one file can count more than once: {} is valid both as
        // settings and as a timer and adds 2.
        accepted += settings.ok() + timer.ok() + sessions.ok();
        expect_round_trip(settings, settings_to_json, parse_settings);
        expect_round_trip(timer, timer_to_json, parse_timer);
        expect_round_trip(sessions, sessions_to_json, parse_sessions);
        if (const auto instant = parse_instant(text)) EXPECT_EQ(parse_instant(format_instant(*instant)), instant);
    }
    // Without a minimum, an emptied corpus would pass with nothing read.
    EXPECT_GE(files, 20);
    EXPECT_GT(accepted, 0);
}

}  // namespace
}  // namespace fernlark

// Start-up and exit of the real binary against real files: the catch-up of
// phases that ended while the program was closed, and the on-exit write.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>

#include "store/rfc3339.hpp"
#include "support/desktop.hpp"

using namespace fltest;
using ::testing::HasSubstr;

namespace {

bool silent(const std::string& raw_audio) {
    for (char c : raw_audio) {
        if (c != 0) return false;
    }
    return true;
}

}  // namespace

TEST(Startup, CompletesPhasesThatEndedWhileClosedBeforeTheFirstFrameWithoutAChime) {
    Desktop desktop;
    TempDir data, audio;
    const auto now = std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now());
    const auto end = std::chrono::floor<std::chrono::seconds>(now) - std::chrono::minutes(45);
    write_file((data / "settings.json").string(), R"({"auto_start_break": true, "auto_start_focus": true})");
    write_file((data / "timer.json").string(),
               R"({"phase": "focus", "cycle_index": 1, "status": {"kind": "running", "end": ")" +
                   fernlark::format_instant(end) + R"("}, "intention": "Catch up"})");
    const std::string raw = (audio / "out.raw").string();
    Fernlark app(desktop, data.str(), {.env = {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", raw}}});
    const std::string id = app.wait_for_window();
    ASSERT_FALSE(id.empty()) << app.stderr_text();
    // The window exists, unmapped, before the data is loaded; it is shown with
    // the first frame, after the catch-up.
    ASSERT_TRUE(eventually([&] { return desktop.window_viewable(id); }, std::chrono::seconds(10)));

    // Focus 1 ended 45 min ago, its break 40 min ago, focus 2 15 min ago, its
    // break 10 min ago: focus 3 runs now.
    const std::string sessions = read_file((data / "sessions.json").string());
    EXPECT_THAT(sessions, HasSubstr(fernlark::format_instant(end)));
    EXPECT_THAT(sessions, HasSubstr(fernlark::format_instant(end + std::chrono::minutes(30))));
    EXPECT_THAT(sessions, HasSubstr("\"intention\": \"Catch up\""));
    EXPECT_THAT(read_file((data / "timer.json").string()), HasSubstr("\"cycle_index\": 3"));

    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    EXPECT_TRUE(silent(read_file(raw))) << "a phase completed at start-up must not chime";

    desktop.close_window(id);
    EXPECT_EQ(app.process().wait_for(std::chrono::seconds(10)), 0);
    EXPECT_THAT(app.stderr_text(), ::testing::Not(HasSubstr("Fernlark:")));  // the disk driver announces itself
}

TEST(Startup, FirstStartInAnEmptyDirectoryWritesNothingUntilExit) {
    Desktop desktop;
    TempDir data;
    Fernlark app(desktop, data.str());
    const std::string id = app.wait_for_window();
    ASSERT_FALSE(id.empty()) << app.stderr_text();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(std::filesystem::is_empty(data.path()));
    EXPECT_EQ(app.stderr_text(), "");

    // Quitting writes the timer state.
    app.process().signal(SIGTERM);
    EXPECT_EQ(app.process().wait_for(std::chrono::seconds(10)), 0);
    EXPECT_THAT(read_file((data / "timer.json").string()), HasSubstr("\"kind\": \"idle\""));
}

TEST(Startup, ABrokenHistoryIsReportedAndKept) {
    Desktop desktop;
    TempDir data;
    write_file((data / "sessions.json").string(), "[{\"completed_at\": oops}]");
    Fernlark app(desktop, data.str());
    ASSERT_FALSE(app.wait_for_window().empty()) << app.stderr_text();
    app.process().signal(SIGTERM);
    EXPECT_EQ(app.process().wait_for(std::chrono::seconds(10)), 0);
    EXPECT_THAT(app.stderr_text(), HasSubstr("Fernlark: could not read " + (data / "sessions.json").string() + ": "));
    EXPECT_EQ(read_file((data / "sessions.json").string()), "[{\"completed_at\": oops}]");
}

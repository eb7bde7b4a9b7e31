// The timer page driven as a person would: the pointer moved onto the primary
// button of the real window and clicked, the result read back from the data
// directory and the window title.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e/stored_timer.hpp"
#include "support/desktop.hpp"
#include "support/temp_dir.hpp"

using namespace fltest;
using ::testing::MatchesRegex;

namespace {

// Centre of the primary button in a 460 × 760 window on a fresh start, from
// the page layout: the column is 420 px wide at x = 16 + 4; the control row
// centres 76 + 12 + 196 + 12 + 76 px and the standard 8 px after each button
// put the primary button at 20 + 24 + 76 + 20 = 140, so its centre is at 238.
// Vertically: panel margin 12, tab bar 36 + 3, space 8, page space 8, title
// 22 + 3, subtitle 14 + 3, space 18, dial 300 + 3, space 14, intention field
// 32 + 3, space 18: the 52 px row starts at 497, its centre is at 523. The
// button is 196 × 52, so a few pixels of drift still hit it.
constexpr int kPrimaryX = 238;
constexpr int kPrimaryY = 523;

void click_primary(const Desktop& desktop, const std::string& window) {
    // Let the window see the pointer arrive before the button goes down, as a
    // hand would.
    desktop.tool({"xdotool", "mousemove", "--window", window, std::to_string(kPrimaryX), std::to_string(kPrimaryY),
                  "sleep", "0.3", "click", "1"});
}

double remaining_seconds(const std::filesystem::path& data) {
    const auto state = stored_timer(data);
    if (!state || !fernlark::is_paused(*state)) return -1.0;
    return std::get<fernlark::Paused>(state->status).remaining_seconds;
}

}  // namespace

TEST(TimerPage, ClickingThePrimaryButtonStartsThenPausesTheTimer) {
    Desktop desktop;
    TempDir data;
    Fernlark app(desktop, data.str());
    const std::string id = app.wait_for_window();
    ASSERT_FALSE(id.empty()) << app.stderr_text();
    EXPECT_EQ(desktop.window_name(id), "Fernlark") << "idle: the title is the name alone";

    click_primary(desktop, id);
    EXPECT_TRUE(eventually([&] { return stored_status(data.path()) == "running"; }))
        << "timer.json after the first click:\n" << read_file((data.path() / "timer.json").string());
    std::string title;
    EXPECT_TRUE(eventually([&] {
        title = desktop.window_name(id);
        return title != "Fernlark";
    }));
    EXPECT_THAT(title, MatchesRegex("Focus Time \u00B7 (25:00|24:5[0-9]) \u2013 Fernlark"));

    click_primary(desktop, id);
    EXPECT_TRUE(eventually([&] { return stored_status(data.path()) == "paused"; }))
        << "timer.json after the second click:\n" << read_file((data.path() / "timer.json").string());
    const double left = remaining_seconds(data.path());
    EXPECT_GT(left, 1400.0);
    EXPECT_LE(left, 1500.0);
    EXPECT_TRUE(eventually([&] {
        title = desktop.window_name(id);
        return title.find("Paused") != std::string::npos;
    }));
    EXPECT_THAT(title, MatchesRegex("Focus Time \u00B7 (25:00|24:[0-5][0-9]) \\(Paused\\) \u2013 Fernlark"));

    desktop.close_window(id);
    EXPECT_EQ(app.process().wait_for(std::chrono::seconds(10)), 0);
    EXPECT_EQ(stored_status(data.path()), "paused") << "the pause survives the close";
    EXPECT_EQ(app.stderr_text(), "");
}

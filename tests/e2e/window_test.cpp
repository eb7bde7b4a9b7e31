// The real binary in a real X server: the window, its size and title, a clean
// close, and the failure without a display.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/desktop.hpp"
#include "support/temp_dir.hpp"

using namespace fltest;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

// Runs the built program as a separate process and judges it from outside, by what X tools report
// about its window, by its exit status and by its stderr. Each test makes its own temporary data
// directory, and window_size turns the text of xwininfo into a pair of width and height. A label
// missing from that text leaves 0 for its side, so a failed lookup shows up as a wrong size.
std::pair<int, int> window_size(const Desktop& desktop, const std::string& id) {
    const std::string out = desktop.tool({"xwininfo", "-id", id});
    int w = 0, h = 0;
    if (auto p = out.find("Width: "); p != std::string::npos) w = std::stoi(out.substr(p + 7));
    if (auto p = out.find("Height: "); p != std::string::npos) h = std::stoi(out.substr(p + 8));
    return {w, h};
}

}  // namespace

TEST(Window, OpensTitledFernlarkAndClosesCleanly) {
    Desktop desktop;
    TempDir data;
    Fernlark app(desktop, data.str());
    const std::string id = app.wait_for_window();
    ASSERT_FALSE(id.empty()) << app.stderr_text();
    EXPECT_EQ(desktop.window_name(id), "Fernlark");
    EXPECT_EQ(window_size(desktop, id), std::make_pair(460, 760));
    EXPECT_THAT(desktop.tool({"xprop", "-id", id, "WM_CLASS"}), HasSubstr("Fernlark"));

    desktop.close_window(id);
    const auto status = app.process().wait_for(std::chrono::seconds(10));
    ASSERT_TRUE(status.has_value()) << "still running after a close request";
    EXPECT_EQ(*status, 0);
    // Read only after the process has ended, so a message written while shutting down counts too.
    EXPECT_EQ(app.stderr_text(), "");
}

TEST(Window, HeightComesFromTheEnvironmentWhenItIsANumber) {
    struct Case {
        std::optional<std::string> value;
        int height;
    };
    // The whole text has to be a number: a unit or a leading space falls back to 760, while an
    // exponent is accepted, 7.5e2 giving 750.
    const Case cases[] = {{"900", 900}, {"900px", 760}, {" 900", 760}, {"", 760}, {"7.5e2", 750}};
    Desktop desktop;
    for (const Case& c : cases) {
        // A new directory for each case keeps one run's stored data out of the next.
        TempDir data;
        Fernlark app(desktop, data.str(), {.env = {{"FERNLARK_WINDOW_HEIGHT", c.value}}});
        const std::string id = app.wait_for_window();
        ASSERT_FALSE(id.empty()) << app.stderr_text();
        EXPECT_EQ(window_size(desktop, id).second, c.height) << "FERNLARK_WINDOW_HEIGHT=" << c.value.value_or("(unset)");
        app.process().signal(SIGTERM);
        // The optional result equals 0 only if the process ended in time and with status 0, so a
        // timeout fails here as well.
        EXPECT_EQ(app.process().wait_for(std::chrono::seconds(10)), 0);
    }
}

TEST(Window, WithoutADisplayExitsWithStatusOneAndSaysWhy) {
    TempDir data, logs;
    Process p({.argv = {FERNLARK_BINARY},
               .env = {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"FERNLARK_DATA_DIR", data.str()}},
               .stderr_path = (logs / "err").string()});
    EXPECT_EQ(p.wait_for(std::chrono::seconds(20)), 1);
    EXPECT_THAT(read_file((logs / "err").string()), StartsWith("Error: "));
}

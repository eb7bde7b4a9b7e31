// The session bus going away under a running program (dbus-daemon killed, as
// when a session's bus crashes or is restarted): the program runs on without
// its tray icon and the desktop's colour scheme, says so once, and picks the
// bus up again when one comes back at the same address.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "support/desktop.hpp"
#include "support/private_bus.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"
#include "support/test_watcher.hpp"

using namespace fltest;
using namespace std::chrono_literals;
using ::testing::HasSubstr;

namespace {

int lines(const std::string& text) {
    int n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

TEST(BusLoss, TheProgramRunsOnWithoutTheBusAndTakesItUpAgain) {
    Desktop desktop;
    TempDir data;
    PrivateBus bus;
    write_file((data / "settings.json").string(), R"({"close_to_tray": true})");
    auto watcher = std::make_unique<TestWatcher>(bus.address());
    // No FERNLARK_THEME: the colour-scheme watcher runs on the bus as well.
    Fernlark app(desktop, data.str(), {.env = {{"DBUS_SESSION_BUS_ADDRESS", bus.address()}}});
    const std::string window = app.wait_for_window();
    ASSERT_FALSE(window.empty()) << app.stderr_text();
    ASSERT_TRUE(eventually([&] { return watcher->items().size() == 1; })) << app.stderr_text();
    std::this_thread::sleep_for(500ms);  // the registration's reply reaches the program
    ASSERT_TRUE(eventually([&] { return desktop.window_viewable(window); }));
    desktop.close_window(window);
    ASSERT_TRUE(eventually([&] { return !desktop.window_viewable(window); })) << "not hidden to the tray";

    bus.kill();
    // Hidden to an icon that is gone, the window comes back by itself.
    EXPECT_TRUE(eventually([&] { return desktop.window_viewable(window); }));
    std::this_thread::sleep_for(1500ms);
    ASSERT_TRUE(app.process().running()) << app.stderr_text();
    EXPECT_EQ(lines(app.stderr_text()), 1) << app.stderr_text();
    EXPECT_THAT(app.stderr_text(), HasSubstr("Fernlark: the session bus went away"));

    // A bus at the same address again: the icon registers anew, and closing
    // hides to it again.
    watcher.reset();
    bus.restart();
    watcher = std::make_unique<TestWatcher>(bus.address());
    EXPECT_TRUE(eventually([&] { return watcher->items().size() == 1; }, 15s)) << app.stderr_text();
    std::this_thread::sleep_for(500ms);
    desktop.close_window(window);
    EXPECT_TRUE(eventually([&] { return !desktop.window_viewable(window); }));
    EXPECT_TRUE(app.process().running());

    // Lost once more, for good this time; the program still ends cleanly.
    watcher.reset();
    bus.kill();
    EXPECT_TRUE(eventually([&] { return desktop.window_viewable(window); }));
    app.process().signal(SIGTERM);
    EXPECT_EQ(app.process().wait_for(10s), 0);
    EXPECT_EQ(lines(app.stderr_text()), 2) << app.stderr_text();
}

}  // namespace

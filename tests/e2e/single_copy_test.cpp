// One running copy per data directory, end to end: the real program under
// Xvfb with a window manager and a private session bus.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "e2e/cli_run.hpp"
#include "e2e/stored_timer.hpp"
#include "store/formats.hpp"
#include "support/desktop.hpp"
#include "support/private_bus.hpp"
#include "support/temp_dir.hpp"
#include "support/test_watcher.hpp"

using namespace fltest;
using namespace std::chrono_literals;

namespace {

// Starts several copies of the program on one display and one private bus, and checks which of
// them keeps running, what windows are visible and what the data directory holds afterwards. A
// test starts the first copy and waits for its window before it starts another, so that it is
// settled which copy came first. Command-line runs go through the same environment and therefore
// reach the copy that serves the fixture's own directory. The copies are locals of the test
// bodies, so they are destroyed before the display, bus and directory they use.
class SingleCopy : public ::testing::Test {
protected:
    using Env = std::map<std::string, std::optional<std::string>>;

    Env env(const TempDir& dir, Env extra = {}) const {
        Env e = {{"DISPLAY", desktop.display()},
                 {"WAYLAND_DISPLAY", std::nullopt},
                 {"FERNLARK_DATA_DIR", dir.str()},
                 {"DBUS_SESSION_BUS_ADDRESS", bus.address()},
                 {"SDL_AUDIODRIVER", "dummy"},
                 {"LANGUAGE", "en"},
                 {"TZ", "UTC"}};
        // Assignment replaces a default that has the same key, where insert would keep it; the
        // test without a session bus relies on this to swap the bus address.
        for (auto& [k, v] : extra) e[k] = v;
        return e;
    }

    std::unique_ptr<Fernlark> start(const TempDir& dir, Env extra = {}) {
        auto copy = std::make_unique<Fernlark>(desktop, dir.str(), FernlarkOptions{.env = env(dir, extra)});
        return copy;
    }

    // Always aimed at the fixture's directory, so a copy started on another directory is not
    // addressed by these runs.
    CliRun cli(const std::vector<std::string>& args, Env extra = {}) const { return run_fernlark(args, env(data, extra)); }

    // Visible windows of the program, whoever shows them.
    int visible_windows() const {
        // xdotool prints one window id per line, so counting newlines counts windows, and empty
        // output gives 0.
        const std::string out = desktop.tool({"xdotool", "search", "--onlyvisible", "--class", "Fernlark"});
        return static_cast<int>(std::count(out.begin(), out.end(), '\n'));
    }

    bool focused(const std::string& window) const { return desktop.tool({"xdotool", "getwindowfocus"}) == window + "\n"; }

    // A missing file and one that does not parse both give an empty history, so a caller can poll
    // this from before the first session is written.
    fernlark::SessionHistory stored_sessions() const {
        const auto file = data / "sessions.json";
        if (!std::filesystem::exists(file)) return {};
        auto parsed = fernlark::parse_sessions(read_file(file.string()));
        return parsed ? parsed.value() : fernlark::SessionHistory{};
    }

    Desktop desktop;
    PrivateBus bus;
    TempDir data;
};

TEST_F(SingleCopy, ASecondStartBringsTheFirstWindowForwardAndEnds) {
    auto first = start(data);
    const std::string window = first->wait_for_window();
    ASSERT_FALSE(window.empty()) << first->stderr_text();
    ASSERT_TRUE(eventually([&] { return desktop.window_viewable(window); }));

    desktop.tool({"xdotool", "windowminimize", window});
    // Without this wait the later check for a viewable window could pass on the state from before
    // the minimise.
    ASSERT_TRUE(eventually([&] { return !desktop.window_viewable(window); }));

    auto second = start(data);
    EXPECT_EQ(second->process().wait_for(10s), 0);
    EXPECT_EQ(second->stderr_text(), "");
    EXPECT_TRUE(eventually([&] { return desktop.window_viewable(window); }));
    EXPECT_TRUE(eventually([&] { return focused(window); }));
    // Counted after the second process has ended, so the one window left is the first copy's.
    EXPECT_EQ(visible_windows(), 1);
    EXPECT_TRUE(first->process().running());
}

TEST_F(SingleCopy, ASecondStartShowsAWindowHiddenToTheTray) {
    TestWatcher watcher(bus.address());
    // Written before the start, so that the setting is in place when the program loads its data.
    write_file((data / "settings.json").string(), R"({"close_to_tray": true})");
    auto first = start(data);
    const std::string window = first->wait_for_window();
    ASSERT_FALSE(window.empty()) << first->stderr_text();
    // Closing hides to the tray only when there is an icon to hide to, so the icon has to be
    // registered before the window is closed.
    ASSERT_TRUE(eventually([&] { return !watcher.items().empty(); }));
    ASSERT_TRUE(eventually([&] { return desktop.window_viewable(window); }));
    desktop.close_window(window);
    ASSERT_TRUE(eventually([&] { return !desktop.window_viewable(window); }));

    auto second = start(data);
    EXPECT_EQ(second->process().wait_for(10s), 0);
    EXPECT_TRUE(eventually([&] { return desktop.window_viewable(window); }));
    EXPECT_TRUE(eventually([&] { return focused(window); }));
    // The second start made no tray icon of its own.
    EXPECT_EQ(watcher.items().size(), 1u);
}

TEST_F(SingleCopy, NoSessionIsLostWhenBothStartsRanAndQuit) {
    // A focus phase lasts half a second, a break a tenth.
    const Env fast = {{"FERNLARK_SECONDS_PER_MINUTE", "0.02"}};
    auto first = start(data, fast);
    ASSERT_FALSE(first->wait_for_window().empty()) << first->stderr_text();

    ASSERT_EQ(cli({"--toggle"}).status, 0);  // focus 1 runs
    auto second = start(data, fast);
    EXPECT_EQ(second->process().wait_for(10s), 0);
    // The second start has already ended here, so a count of exactly 1 shows that it neither
    // dropped the running focus phase nor recorded it twice.
    ASSERT_TRUE(eventually([&] { return stored_sessions().size() == 1; })) << first->stderr_text();

    ASSERT_EQ(cli({"--toggle"}).status, 0);  // the break runs and ends
    // The next toggle must find focus 2 waiting; sent earlier, it would act on the break. The
    // index moves on when the break ends: focus 1 and its break have 1, the next focus has 2.
    ASSERT_TRUE(eventually([&] {
        const auto state = stored_timer(data.path());
        return state && state->phase == fernlark::Phase::Focus && state->cycle_index == 2;
    }));
    ASSERT_EQ(cli({"--toggle"}).status, 0);  // focus 2
    ASSERT_TRUE(eventually([&] { return stored_sessions().size() == 2; }));

    auto third = start(data, fast);
    EXPECT_EQ(third->process().wait_for(10s), 0);
    ASSERT_EQ(cli({"--quit"}).status, 0);
    // The state is written on exit, so the files are final only once the process has gone.
    EXPECT_EQ(first->process().wait_for(10s), 0);

    // Counted again after the exit, which would expose a last write that put back an older
    // history.
    EXPECT_EQ(stored_sessions().size(), 2u);
    const auto state = stored_timer(data.path());
    ASSERT_TRUE(state);
    EXPECT_EQ(state->phase, fernlark::Phase::Break);
    // The break that follows focus 2 keeps index 2, as it has not ended yet.
    EXPECT_EQ(state->cycle_index, 2u);
    EXPECT_EQ(first->stderr_text(), "");
}

TEST_F(SingleCopy, AKilledCopyLeavesNoLockBehind) {
    auto first = start(data);
    ASSERT_FALSE(first->wait_for_window().empty()) << first->stderr_text();
    // SIGKILL cannot be caught, so no clean-up code of the program runs.
    first->process().signal(SIGKILL);
    // The killed process has to be gone first, or the next start could still meet a live copy.
    first->process().wait_for(5s);

    auto next = start(data);
    EXPECT_FALSE(next->wait_for_window().empty()) << next->stderr_text();
    EXPECT_TRUE(next->process().running());
}

TEST_F(SingleCopy, WithoutASessionBusTheSecondStartStillRefuses) {
    const Env no_bus = {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/fernlark-test-bus"}};
    auto first = start(data, no_bus);
    const std::string window = first->wait_for_window();
    ASSERT_FALSE(window.empty()) << first->stderr_text();
    ASSERT_TRUE(eventually([&] { return desktop.window_viewable(window); }));

    auto second = start(data, no_bus);
    EXPECT_EQ(second->process().wait_for(10s), 0);
    // With no bus to reach the first copy over, the second start can only report and end; the
    // whole text is compared, so further output fails too.
    EXPECT_EQ(second->stderr_text(), "Fernlark: already running for " + data.str() + "\n");
    EXPECT_EQ(visible_windows(), 1);
}

TEST_F(SingleCopy, OtherDirectoriesAndSampleModeRunBesideIt) {
    TempDir other;
    auto first = start(data);
    ASSERT_FALSE(first->wait_for_window().empty()) << first->stderr_text();
    auto beside = start(other);
    EXPECT_FALSE(beside->wait_for_window().empty()) << beside->stderr_text();
    // Uses the same directory as the first copy, unlike the one beside it, so only sample mode
    // lets it run.
    auto sample = start(data, {{"FERNLARK_DEMO", "1"}});
    EXPECT_FALSE(sample->wait_for_window().empty()) << sample->stderr_text();

    // The sample copy did not take the directory's place on the bus: --quit
    // reaches the real copy.
    EXPECT_EQ(cli({"--quit"}).status, 0);
    EXPECT_EQ(first->process().wait_for(10s), 0);
    // Looked at after the first copy has ended, when the quit request has been carried out.
    EXPECT_TRUE(sample->process().running());
    EXPECT_TRUE(beside->process().running());
}

}  // namespace

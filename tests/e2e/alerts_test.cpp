// Phase-end alerts with the real program on a private desktop and session bus,
// with a mock notification daemon recording what it is asked to show. A phase
// that ends while the window is in the background is announced by one desktop
// notification at its end, although the window gets no input; while the
// window is in front nothing is shown.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <regex>
#include <thread>

#include "store/formats.hpp"
#include "support/desktop.hpp"
#include "support/private_bus.hpp"
#include "support/temp_dir.hpp"

using namespace fltest;
using namespace std::chrono_literals;
using fernlark::Instant;
using ::testing::ElementsAre;
using ::testing::Field;
using ::testing::IsEmpty;

namespace {

// One Notify call as the mock recorded it; `at` is whole seconds (Unix time).
struct NotifyCall {
    std::int64_t at = 0;
    std::string app, title, body;
};

std::ostream& operator<<(std::ostream& os, const NotifyCall& c) {
    return os << "{" << c.at << ", '" << c.app << "', '" << c.title << "', '" << c.body << "'}";
}

// Parses gdbus's text of the mock's GetMethodCalls("Notify"):
// ([(uint64 1765879200, [<'Fernlark'>, <uint32 0>, <''>, <'Title'>, <'Body'>, ...]), ...],)
std::vector<NotifyCall> parse_calls(const std::string& text) {
    static const std::regex call(R"(\(uint64 (\d+), \[<'([^']*)'>, <uint32 \d+>, <'[^']*'>, <'([^']*)'>, <'([^']*)'>)");
    std::vector<NotifyCall> calls;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), call); it != std::sregex_iterator(); ++it) {
        calls.push_back({std::stoll((*it)[1]), (*it)[2], (*it)[3], (*it)[4]});
    }
    return calls;
}

std::int64_t unix_seconds(Instant t) { return std::chrono::floor<std::chrono::seconds>(t).time_since_epoch().count(); }

auto IsNotice(const std::string& title, const std::string& body) {
    return ::testing::AllOf(Field(&NotifyCall::app, "Fernlark"), Field(&NotifyCall::title, title), Field(&NotifyCall::body, body));
}

// How the window is sent to the background: another window takes the focus,
// or the window is minimised.
enum class Away { OtherWindow, Minimised };

class Alerts : public testing::Test {
protected:
    Desktop desktop;
    PrivateBus bus;
    MockNotificationServer server{bus.address()};
    TempDir data;
    std::unique_ptr<Fernlark> app;
    std::string window;
    std::unique_ptr<Process> other;

    void write_data_file(const std::string& name, const std::string& text) { write_file((data / name).string(), text); }

    // Starts the program on the private bus with `seconds_per_minute` as the
    // time scale, and waits for its window to have the focus.
    void launch(const std::string& seconds_per_minute) {
        app = std::make_unique<Fernlark>(desktop, data.str(),
                                         FernlarkOptions{.env = {{"DBUS_SESSION_BUS_ADDRESS", bus.address()},
                                                                 {"FERNLARK_SECONDS_PER_MINUTE", seconds_per_minute}}});
        window = app->wait_for_window();
        ASSERT_FALSE(window.empty()) << app->stderr_text();
        desktop.tool({"xdotool", "windowactivate", "--sync", window});
        ASSERT_TRUE(eventually([&] { return active_window() == window; })) << "the window never got the focus";
    }

    std::string active_window() const {
        std::string id = desktop.tool({"xdotool", "getactivewindow"});
        while (!id.empty() && id.back() == '\n') id.pop_back();
        return id;
    }

    // Clicks the timer page's primary button (Start) and waits for the focus
    // phase to run.
    void click_start() {
        desktop.tool({"xdotool", "mousemove", "--window", window, "230", "520", "click", "1"});
        ASSERT_TRUE(eventually([&] { return desktop.window_name(window).starts_with("Focus Time · "); }))
            << "title: " << desktop.window_name(window);
    }

    void send_away(Away how) {
        if (how == Away::Minimised) {
            desktop.tool({"xdotool", "windowminimize", "--sync", window});
        } else {
            other = std::make_unique<Process>(
                ProcessOptions{.argv = {"xmessage", "-geometry", "+600+40", "another program"}, .env = {{"DISPLAY", desktop.display()}}});
            std::string id;
            ASSERT_TRUE(eventually([&] { return !(id = desktop.find_window("^xmessage$")).empty(); }));
            desktop.tool({"xdotool", "windowactivate", "--sync", id});
        }
        ASSERT_TRUE(eventually([&] { return active_window() != window; })) << "the window kept the focus";
    }

    // The end instant of the running phase in "timer.json".
    Instant running_end() const {
        const auto state = fernlark::parse_timer(read_file((data / "timer.json").string()));
        const auto* running = state ? std::get_if<fernlark::Running>(&state->status) : nullptr;
        EXPECT_NE(running, nullptr) << "timer.json does not hold a running phase";
        return running ? running->end : Instant{};
    }

    std::size_t stored_sessions() const {
        const auto sessions = fernlark::parse_sessions(read_file((data / "sessions.json").string()));
        return sessions ? sessions->size() : 0;
    }

    std::vector<NotifyCall> calls() const { return parse_calls(server.notify_calls()); }

    // Watches the mock until the phase ending at `due` has passed: nothing may
    // be shown before it. Then waits for a first notification and returns all.
    std::vector<NotifyCall> calls_after(Instant due) {
        while (true) {
            const auto found = calls();
            if (fernlark::system_now() >= due) break;
            EXPECT_THAT(found, IsEmpty()) << "shown before the phase ended";
            std::this_thread::sleep_for(100ms);
        }
        std::vector<NotifyCall> found;
        eventually([&] { return !(found = calls()).empty(); }, 15s);
        return found;
    }
};

class AlertsInTheBackground : public Alerts, public testing::WithParamInterface<Away> {};

// The window is started with a click, then left alone in the background: the
// notifier shows the focus end at its instant. The program then completes the
// phase itself, in the background, without announcing it a second time.
TEST_P(AlertsInTheBackground, AFocusEndIsShownOnceAtItsInstant) {
    write_data_file("settings.json", R"({"focus_minutes": 1, "auto_start_break": false})");
    ASSERT_NO_FATAL_FAILURE(launch("6"));
    ASSERT_NO_FATAL_FAILURE(click_start());
    const Instant due = running_end();
    ASSERT_NO_FATAL_FAILURE(send_away(GetParam()));

    const auto shown = calls_after(due);
    ASSERT_THAT(shown, ElementsAre(IsNotice("Focus Time Complete!", "Time to take a break")));
    // The mock's clock counts whole seconds.
    EXPECT_GE(shown[0].at, unix_seconds(due));
    EXPECT_LE(shown[0].at, unix_seconds(due) + 3) << "shown long after the phase ended";

    ASSERT_TRUE(eventually([&] { return stored_sessions() == 1; })) << app->stderr_text();
    EXPECT_TRUE(eventually([&] { return desktop.window_name(window).starts_with("Fernlark"); }))
        << "title: " << desktop.window_name(window);
    EXPECT_THAT(calls(), ElementsAre(IsNotice("Focus Time Complete!", "Time to take a break")));
    EXPECT_EQ(app->stderr_text(), "");
}

INSTANTIATE_TEST_SUITE_P(Away, AlertsInTheBackground, testing::Values(Away::OtherWindow, Away::Minimised),
                         [](const testing::TestParamInfo<Away>& info) {
                             return info.param == Away::OtherWindow ? std::string("OtherWindowFocused") : std::string("Minimised");
                         });

// The focus phase ends with the window in front: nothing is shown. The break
// that starts by itself then ends in the background and is shown; as the
// notifier takes its notices in order, the first one was dropped by then.
TEST_F(Alerts, NothingIsShownWhileTheWindowIsInFront) {
    // The break is long enough (10 s) to send the window away on a busy machine.
    write_data_file("settings.json", R"({"focus_minutes": 1, "break_minutes": 2, "auto_start_break": true})");
    ASSERT_NO_FATAL_FAILURE(launch("5"));
    ASSERT_NO_FATAL_FAILURE(click_start());
    ASSERT_TRUE(eventually([&] { return stored_sessions() == 1; }, 15s)) << app->stderr_text();
    ASSERT_TRUE(eventually([&] { return desktop.window_name(window).starts_with("Break Time · "); }))
        << "title: " << desktop.window_name(window);
    EXPECT_EQ(active_window(), window);
    const Instant break_end = running_end();
    ASSERT_NO_FATAL_FAILURE(send_away(Away::OtherWindow));

    EXPECT_THAT(calls_after(break_end), ElementsAre(IsNotice("Break Complete!", "Ready to focus again?")));
    EXPECT_EQ(app->stderr_text(), "");
}

// A timer that was running when the program last closed goes on running after
// a restart, and its end is announced like that of a phase started by a click.
TEST_F(Alerts, ARestoredRunningPhaseIsShownInTheBackground) {
    const Instant due = std::chrono::floor<std::chrono::seconds>(fernlark::system_now()) + 8s;
    write_data_file("timer.json", R"({"phase": "focus", "cycle_index": 4, "status": {"kind": "running", "end": ")" +
                                      fernlark::format_instant(due) +
                                      R"("}, "is_extension": false, "intention": null, "focus_minutes": null})");
    ASSERT_NO_FATAL_FAILURE(launch("1"));
    ASSERT_TRUE(eventually([&] { return desktop.window_name(window).starts_with("Focus Time · "); }))
        << "title: " << desktop.window_name(window);
    ASSERT_NO_FATAL_FAILURE(send_away(Away::OtherWindow));

    const auto shown = calls_after(due);
    EXPECT_THAT(shown, ElementsAre(IsNotice("Focus Time Complete!", "Cycle complete, time for a long break")));
}

}  // namespace

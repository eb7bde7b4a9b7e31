// The real program started 300 days after its timer began, with both
// auto-starts on, a mock notification daemon on a private bus and the audio
// written to a file: the catch-up stores every session due before the window
// can be used, never bursts into mixed chimes or stale notifications, and a
// click in its first second acts on the phase that runs now.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>

#include "e2e/stored_timer.hpp"
#include "store/formats.hpp"
#include "support/desktop.hpp"
#include "support/private_bus.hpp"
#include "support/temp_dir.hpp"

using namespace fltest;
using namespace std::chrono;
using namespace std::chrono_literals;
using fernlark::Instant;

namespace {

// 300 days hold 3323 whole cycles of 130 minutes (25 + 5 + 25 + 5 + 25 + 5 +
// 25 + 15) and 10 minutes more: focus 1 of the next cycle runs, 15 minutes left.
constexpr std::size_t kCycles = 3323;
constexpr minutes kCycle{130};

class CatchUpAtStart : public testing::Test {
protected:
    Desktop desktop;
    PrivateBus bus;
    MockNotificationServer server{bus.address()};
    TempDir data, audio;
    Instant started;  // when the stored focus phase began
    std::unique_ptr<Fernlark> app;
    std::string window;

    std::string raw_audio() const { return (audio / "out.raw").string(); }

    // Writes a timer whose focus phase began 300 days ago and starts the program.
    void launch() {
        started = floor<seconds>(fernlark::system_now()) - days(300);
        write_file((data / "settings.json").string(), R"({"auto_start_break": true, "auto_start_focus": true})");
        write_file((data / "timer.json").string(),
                   R"({"phase": "focus", "cycle_index": 1, "status": {"kind": "running", "end": ")" +
                       fernlark::format_instant(started + 25min) + R"("}, "intention": "Catch up"})");
        app = std::make_unique<Fernlark>(desktop, data.str(),
                                         FernlarkOptions{.env = {{"DBUS_SESSION_BUS_ADDRESS", bus.address()},
                                                                 {"SDL_AUDIODRIVER", "disk"},
                                                                 {"SDL_DISKAUDIOFILE", raw_audio()}}});
        window = app->wait_for_window();
        ASSERT_FALSE(window.empty()) << app->stderr_text();
    }

    void expect_every_session_stored() {
        const auto sessions = fernlark::parse_sessions(read_file((data / "sessions.json").string()));
        ASSERT_TRUE(sessions) << sessions.error();
        ASSERT_EQ(sessions->size(), kCycles * 4);
        EXPECT_EQ(sessions->front().completed_at, started + 25min);
        EXPECT_EQ(sessions->back().completed_at, started + kCycles * kCycle - 15min);
        EXPECT_EQ(sessions->back().intention, "Catch up");
    }

    // The loudest sample written so far (S16LE); a mix of many chimes clips at
    // full scale.
    int loudest_sample() const {
        const std::string raw = read_file(raw_audio());
        int loudest = 0;
        for (std::size_t i = 0; i + 1 < raw.size(); i += 2) {
            std::int16_t s;
            std::memcpy(&s, raw.data() + i, 2);
            loudest = std::max(loudest, std::abs(static_cast<int>(s)));
        }
        return loudest;
    }

    int notices_sent() const {
        const std::string calls = server.notify_calls();
        int n = 0;
        for (std::size_t at = calls.find("<'Fernlark'>"); at != std::string::npos; at = calls.find("<'Fernlark'>", at + 1)) ++n;
        return n;
    }

    void quit() {
        desktop.close_window(window);
        EXPECT_EQ(app->process().wait_for(10s), 0);
    }
};

TEST_F(CatchUpAtStart, AClickInTheFirstSecondPausesThePhaseThatRunsNow) {
    ASSERT_NO_FATAL_FAILURE(launch());
    // The first frame names the phase in the title; the window manager then
    // hands the window the focus.
    ASSERT_TRUE(eventually([&] { return desktop.window_name(window) != "Fernlark"; }, 5s));
    const auto shown = steady_clock::now();
    desktop.tool({"xdotool", "windowactivate", "--sync", window});
    // The pointer arrives on Start/Pause, and the button goes down a moment
    // later, as a hand would.
    desktop.tool({"xdotool", "mousemove", "--window", window, "238", "523", "sleep", "0.3", "click", "1"});
    EXPECT_LT(steady_clock::now() - shown, 1s) << "the click came late";

    ASSERT_TRUE(eventually([&] { return stored_status(data.path()) == "paused"; })) << app->stderr_text();
    const auto timer = stored_timer(data.path());
    ASSERT_TRUE(timer);
    EXPECT_EQ(timer->phase, fernlark::Phase::Focus);
    EXPECT_EQ(timer->cycle_index, 1u);
    const double left = std::get<fernlark::Paused>(timer->status).remaining_seconds;
    EXPECT_GT(left, 14 * 60.0);
    EXPECT_LE(left, 15 * 60.0);
    EXPECT_TRUE(eventually([&] { return desktop.window_name(window).find("(Paused)") != std::string::npos; }))
        << desktop.window_name(window);
    expect_every_session_stored();

    // The pause chime plays, alone: nothing near full scale.
    std::this_thread::sleep_for(1500ms);
    const int loudest = loudest_sample();
    EXPECT_GT(loudest, 1000) << "the pause chime was not heard";
    EXPECT_LT(loudest, 32767);
    EXPECT_LE(notices_sent(), 1);
    quit();
}

// Started with another window in front, the program completes the same 300
// days in the background: no chime, and no notification for phase ends that
// are long past.
TEST_F(CatchUpAtStart, InTheBackgroundNothingIsAnnounced) {
    ASSERT_NO_FATAL_FAILURE(launch());
    Process other(ProcessOptions{.argv = {"xmessage", "-geometry", "+600+40", "another program"},
                                 .env = {{"DISPLAY", desktop.display()}}});
    std::string id;
    ASSERT_TRUE(eventually([&] { return !(id = desktop.find_window("^xmessage$")).empty(); }));
    desktop.tool({"xdotool", "windowactivate", "--sync", id});

    ASSERT_TRUE(eventually([&] { return desktop.window_name(window).starts_with("Focus Time · 1"); }))
        << desktop.window_name(window);
    expect_every_session_stored();
    std::this_thread::sleep_for(3s);
    EXPECT_EQ(notices_sent(), 0);
    EXPECT_EQ(loudest_sample(), 0);
    quit();
}

}  // namespace

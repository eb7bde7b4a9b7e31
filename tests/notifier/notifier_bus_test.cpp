// The notifier worker against a real session bus: a private dbus-daemon with
// python-dbusmock's notification daemon, or with nothing on it.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <regex>
#include <thread>

#include "notifier/notifier.hpp"
#include "platform/desktop_notifications.hpp"
#include "support/private_bus.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"

namespace fernlark {
namespace {

using namespace std::chrono_literals;

// Counts matches that do not overlap, as each search resumes behind the last match. The text
// looked for must not be empty: the search would then find the same place again and never end.
int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

// The worker on a thread of the test, with the real desktop notifications.
// Records failure lines, the chimes it asks for and the instants at which
// notifications were shown.
class Worker {
public:
    // Splits two channels between the threads: the worker gets the receiving end of the messages
    // and the sending end of the chimes, and the test keeps the opposite ends. The timeout applies
    // to the desktop notification calls.
    explicit Worker(std::chrono::milliseconds call_timeout = 3s) {
        auto [tx, rx] = make_channel<NotifierMessage>();
        auto [chime_tx, chime_rx] = make_channel<ChimeKind>();
        messages_ = std::move(tx);
        chimes_ = std::move(chime_rx);
        auto show = make_desktop_notifications(call_timeout);
        // Started in the constructor body, when all the members the thread uses already exist. The
        // lambda is mutable because it moves the channel ends out of its captures into
        // run_notifier.
        thread_ = std::thread([this, rx = std::move(rx), chime_tx = std::move(chime_tx), show]() mutable {
            run_notifier(
                std::move(rx), std::move(chime_tx),
                [this, show](const std::string& app, const std::string& title, const std::string& body) {
                    // Taken before the call, so a slow service does not shift the instant the
                    // tests compare with the due time. A call that fails is recorded too.
                    const Instant called = system_now();
                    auto result = show(app, title, body);
                    // Locked only after the call has returned. Otherwise a service that does not
                    // answer would also block the test whenever it reads the failures.
                    std::lock_guard lock(mutex_);
                    shown_at_.push_back(called);
                    return result;
                },
                system_now,
                [this](const std::string& line) {
                    std::lock_guard lock(mutex_);
                    failures_.push_back(line);
                });
            // Set once run_notifier has returned, so the destructor can wait for the end with a
            // limit, which join does not offer.
            ended_ = true;
        });
    }
    ~Worker() {
        // Replacing the only sender with an empty one closes the message channel, and that is what
        // makes the worker return. It must come before the wait below, or the wait would run its
        // full 15 seconds.
        messages_ = Sender<NotifierMessage>();
        if (fltest::eventually([&] { return ended_.load(); }, 15s)) {
            thread_.join();
        } else {
            ADD_FAILURE() << "the notifier did not end with its last sender";
            thread_.detach();
        }
    }
    void send(NotifierMessage message) { messages_.send(std::move(message)); }

    // Returns a copy made under the lock, since the worker may add a line at any moment.
    std::vector<std::string> failures() {
        std::lock_guard lock(mutex_);
        return failures_;
    }
    std::vector<Instant> shown_at() {
        std::lock_guard lock(mutex_);
        return shown_at_;
    }
    // Takes out what has arrived so far, so a second call returns only newer chimes. No lock is
    // needed, because the channel itself passes the values between the threads.
    std::vector<ChimeKind> chimes() {
        std::vector<ChimeKind> out;
        while (auto c = chimes_.try_recv()) out.push_back(*c);
        return out;
    }

private:
    Sender<NotifierMessage> messages_;
    Receiver<ChimeKind> chimes_;
    std::mutex mutex_;
    std::vector<std::string> failures_;
    std::vector<Instant> shown_at_;
    // Atomic because the destructor reads it without taking the mutex.
    std::atomic<bool> ended_{false};
    std::thread thread_;
};

ScheduledNotice focus_end(Instant due) {
    return {"Focus Time Complete!", "Time to take a break", due, ChimeKind::FocusDone};
}
ScheduledNotice break_end(Instant due) { return {"Break Complete!", "Ready to focus again?", due, ChimeKind::BreakDone}; }

// The order of the members matters. The bus must run before its address can be put in the
// environment, and the notification server is started last, on that bus. Destruction goes the
// other way, so the server goes before the bus it is connected to.
class NotifierWithServer : public testing::Test {
protected:
    // Not installed, whatever this machine has (a test may say otherwise).
    fltest::ScopedEnv data_home{"XDG_DATA_HOME", "/nonexistent/fernlark-test"};
    fltest::ScopedEnv data_dirs{"XDG_DATA_DIRS", "/nonexistent/fernlark-test"};
    fltest::PrivateBus bus;
    fltest::ScopedEnv address{"DBUS_SESSION_BUS_ADDRESS", bus.address()};
    fltest::MockNotificationServer server{bus.address()};
};

// Takes the whole path once: settings and state to a schedule, the schedule to the worker, and the
// worker's call over the bus to the server's log.
TEST_F(NotifierWithServer, ABackgroundPhaseEndIsShownOnceAtItsDueTime) {
    Worker worker;
    worker.send(Foreground{false});
    TimerSettings settings;
    // 25 minutes * 0.02 seconds = 0.5 seconds, which agrees with the due instant set below.
    settings.seconds_per_minute = 0.02;  // a 25-minute focus phase lasts half a second
    TimerState state;
    const Instant due = system_now() + 500ms;
    state.status = Running{due};
    worker.send(Schedule{build_schedule(settings, state, Language::English)});

    // The quoted application name stands once in each logged call, so counting it counts the
    // notifications.
    ASSERT_TRUE(fltest::eventually([&] { return count(server.notify_calls(), "'Fernlark'") >= 1; }));
    const std::string calls = server.notify_calls();
    EXPECT_NE(calls.find("'Focus Time Complete!'"), std::string::npos) << calls;
    EXPECT_NE(calls.find("'Time to take a break'"), std::string::npos) << calls;
    // Application name, nothing to replace yet, no icon name (not installed), title, body, no actions,
    // the hints with the 64 x 64 icon's pixels (salmon corner first), default expiry.
    EXPECT_TRUE(std::regex_search(
        calls, std::regex(R"(\[<'Fernlark'>, <uint32 0>, <''>, <'Focus Time Complete!'>, <'Time to take a break'>, <@as \[\]>, )"
                          R"(<\{'category': <'presence'>, 'desktop-entry': <'org.fernlark.Fernlark'>, )"
                          R"('image-data': <\(64, 64, 256, true, 8, 4, \[byte 0xff, 0x89, 0x6b, 0xff, 0xff, 0x89, 0x6b, 0xff,)")))
        << calls.substr(0, 600);
    // The log writes the word "byte" before the first element of an array only, so one match means
    // one array.
    EXPECT_EQ(count(calls, "byte"), 1) << "one byte array";
    // Each byte is printed with its own 0x, so 64 * 64 pixels of 4 bytes give 16384 matches. The
    // row length of 256 in the pattern above is 64 * 4.
    EXPECT_EQ(count(calls, "0x"), 64 * 64 * 4) << "the whole picture";
    const auto shown = worker.shown_at();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_GE(shown[0], due);
    EXPECT_EQ(worker.chimes(), std::vector<ChimeKind>{ChimeKind::FocusDone});
    EXPECT_TRUE(worker.failures().empty());

    // A second, Dutch schedule for the next phase end: shown once as well.
    worker.send(Schedule{{{"Pauze voltooid!", "Klaar om weer te focussen?", system_now() + 200ms, ChimeKind::BreakDone}}});
    ASSERT_TRUE(fltest::eventually([&] { return count(server.notify_calls(), "'Fernlark'") >= 2; }));
    // Leaves time for a wrong repeat to reach the log. Without this wait the count of exactly two
    // could pass too early.
    std::this_thread::sleep_for(300ms);
    const std::string after = server.notify_calls();
    EXPECT_EQ(count(after, "'Fernlark'"), 2) << after;
    EXPECT_NE(after.find("'Klaar om weer te focussen?'"), std::string::npos) << after;
}

// Installed: the icon by its name, no pixels. Each notice replaces the one
// before it, with the id the daemon gave that one.
TEST_F(NotifierWithServer, AnInstalledIconIsNamedAndANewerNoticeReplacesTheLast) {
    fltest::TempDir data;
    std::filesystem::create_directories(data / "icons/hicolor/64x64/apps");
    // The content is no real picture, and need not be: the icon is sent by name and the hints
    // below hold no pixels.
    fltest::write_file((data / "icons/hicolor/64x64/apps/org.fernlark.Fernlark.png").string(), "png");
    // Overrides the empty data directory of the fixture, and does so before the worker starts, so
    // the icon can be found from its first notice on.
    fltest::ScopedEnv installed{"XDG_DATA_DIRS", data.str()};
    Worker worker;
    worker.send(Foreground{false});
    worker.send(Schedule{{focus_end(system_now() + 100ms)}});
    // The first notice must be out before the next schedule is sent. A new schedule would drop it
    // if it were still pending, and there would be no id to replace.
    ASSERT_TRUE(fltest::eventually([&] { return count(server.notify_calls(), "'Fernlark'") == 1; }));
    worker.send(Schedule{{break_end(system_now() + 100ms)}});
    ASSERT_TRUE(fltest::eventually([&] { return count(server.notify_calls(), "'Fernlark'") == 2; }));
    const std::string calls = server.notify_calls();
    const std::string hints = R"(<\{'category': <'presence'>, 'desktop-entry': <'org.fernlark.Fernlark'>\}>)";
    std::smatch first;
    // The first call passes 0 as the id to replace, meaning a new notification. The second must
    // pass 1, the id given to the first.
    ASSERT_TRUE(std::regex_search(calls, first,
                                  std::regex(R"(\[<'Fernlark'>, <uint32 0>, <'org.fernlark.Fernlark'>, <'Focus Time Complete!'>, )"
                                             R"(<'Time to take a break'>, <@as \[\]>, )" + hints + R"(, <-1>\])")))
        << calls;
    // The daemon's ids start at 1.
    EXPECT_TRUE(std::regex_search(calls, std::regex(R"(\[<'Fernlark'>, <uint32 1>, <'org.fernlark.Fernlark'>, <'Break Complete!'>, )"
                                                    R"(<'Ready to focus again\?'>, <@as \[\]>, )" + hints + R"(, <-1>\])")))
        << calls;
    EXPECT_TRUE(worker.failures().empty());
}

TEST_F(NotifierWithServer, AForegroundPhaseEndIsNeverShown) {
    Worker worker;  // starts in the foreground
    worker.send(Schedule{{focus_end(system_now() + 200ms)}});
    // Runs well past the due time of 200 ms, so the notice falls due while the worker still
    // believes it is in the foreground.
    std::this_thread::sleep_for(500ms);
    // Going to the background later does not bring the dropped notice back.
    worker.send(Foreground{false});
    worker.send(Schedule{{break_end(system_now() + 200ms)}});
    ASSERT_TRUE(fltest::eventually([&] { return count(server.notify_calls(), "'Fernlark'") >= 1; }));
    // A late or repeated notice would show up in this time, so the count of one below also proves
    // that the first was dropped.
    std::this_thread::sleep_for(300ms);
    const std::string calls = server.notify_calls();
    EXPECT_EQ(count(calls, "'Fernlark'"), 1) << calls;
    EXPECT_EQ(calls.find("Focus Time Complete!"), std::string::npos) << calls;
    // The dropped notice asked for no chime either: only that of the break is left.
    EXPECT_EQ(worker.chimes(), std::vector<ChimeKind>{ChimeKind::BreakDone});
}

TEST_F(NotifierWithServer, ANewScheduleReplacesTheOld) {
    Worker worker;
    worker.send(Foreground{false});
    worker.send(SoundEnabled{false});
    const Instant now = system_now();
    worker.send(Schedule{{focus_end(now + 300ms), break_end(now + 400ms)}});
    // Takes the place of both notices above before either is due. The worker must neither show
    // them at 300 and 400 ms nor add them to the new one.
    worker.send(Schedule{{break_end(now + 700ms)}});
    ASSERT_TRUE(fltest::eventually([&] { return count(server.notify_calls(), "'Fernlark'") >= 1; }));
    std::this_thread::sleep_for(300ms);
    const std::string calls = server.notify_calls();
    EXPECT_EQ(count(calls, "'Fernlark'"), 1) << calls;
    EXPECT_EQ(calls.find("Focus Time Complete!"), std::string::npos) << calls;
    const auto shown = worker.shown_at();
    ASSERT_EQ(shown.size(), 1u);
    // The only call comes at 700 ms or later, so it belongs to the second schedule.
    EXPECT_GE(shown[0], now + 700ms);
    EXPECT_TRUE(worker.chimes().empty()) << "sound is off";
}

TEST(NotifierWithoutServer, EachFailedNotificationIsOneLineAndTheWorkerGoesOn) {
    fltest::PrivateBus bus;
    fltest::ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", bus.address());
    Worker worker;
    worker.send(Foreground{false});
    worker.send(Schedule{{focus_end(system_now() + 100ms)}});
    ASSERT_TRUE(fltest::eventually([&] { return !worker.failures().empty(); }));
    // Gives a retry the time to report itself. One failed notice must leave exactly one line.
    std::this_thread::sleep_for(200ms);
    auto failures = worker.failures();
    ASSERT_EQ(failures.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this checks how the line
    // begins. Here the bus works but nobody owns the notification name, hence ServiceUnknown.
    EXPECT_EQ(failures[0].rfind("Fernlark: notification failed: ", 0), 0u) << failures[0];
    EXPECT_NE(failures[0].find("ServiceUnknown"), std::string::npos) << failures[0];
    // The chime is asked for all the same.
    EXPECT_EQ(worker.chimes(), std::vector<ChimeKind>{ChimeKind::FocusDone});

    // A notification service that appears later is used for the next notice.
    fltest::MockNotificationServer server(bus.address());
    worker.send(Schedule{{break_end(system_now() + 100ms)}});
    ASSERT_TRUE(fltest::eventually([&] { return count(server.notify_calls(), "'Fernlark'") == 1; }));
    // Still the one line from before, so the second notice reached the new server without a
    // failure.
    EXPECT_EQ(worker.failures().size(), 1u);
}

TEST(NotifierWithoutBus, NotificationsFailWithADescription) {
    fltest::TempDir dir;
    // No socket exists at this path, so the connection itself fails, not a call on it.
    fltest::ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (dir / "no-bus").string());
    Worker worker;
    worker.send(Foreground{false});
    const Instant now = system_now();
    // The notices are 100 ms apart so that each is tried on its own. Of notices found due together
    // only the latest is announced, which would leave one failure line instead of two.
    worker.send(Schedule{{focus_end(now + 100ms), break_end(now + 200ms)}});
    ASSERT_TRUE(fltest::eventually([&] { return worker.failures().size() == 2; }));
    for (const auto& line : worker.failures()) {
        EXPECT_EQ(line.rfind("Fernlark: notification failed: no session bus: ", 0), 0u) << line;
    }
}

// Asks the bus itself which process owns the name. The answer is printed as a uint32 followed by
// the number. Returns -1 when there is none, for instance because nobody owns the name.
pid_t owner_pid(const std::string& bus_address, const std::string& name) {
    const std::string out = fltest::run_capture({"gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
                                                 "/org/freedesktop/DBus", "--method",
                                                 "org.freedesktop.DBus.GetConnectionUnixProcessID", name},
                                                5s, {{"DBUS_SESSION_BUS_ADDRESS", bus_address}});
    std::smatch m;
    if (!std::regex_search(out, m, std::regex(R"(uint32 (\d+))"))) return -1;
    return static_cast<pid_t>(std::stol(m[1]));
}

// A stopped process keeps its connection and its bus name, so calls are delivered but get no
// reply. That differs from a missing service, which fails at once.
TEST_F(NotifierWithServer, AServiceThatDoesNotAnswerCostsOneTimeoutPerNotice) {
    const pid_t server_pid = owner_pid(bus.address(), "org.freedesktop.Notifications");
    ASSERT_GT(server_pid, 0);
    ASSERT_EQ(kill(server_pid, SIGSTOP), 0);
    {
        // A short timeout keeps the test quick: two unanswered notices cost about 0.8 seconds
        // together. The inner scope ends the worker while the service is still stopped, so its
        // shutdown is tested under that condition too.
        Worker worker(400ms);
        worker.send(Foreground{false});
        worker.send(Schedule{{focus_end(system_now())}});
        ASSERT_TRUE(fltest::eventually([&] { return !worker.failures().empty(); }));
        // The wording depends on which side gives up on the call, so several forms are accepted.
        EXPECT_TRUE(std::regex_search(worker.failures()[0], std::regex("Timeout|NoReply|timed out"))) << worker.failures()[0];
        // Still answering messages, and ending with its last sender.
        worker.send(Schedule{{break_end(system_now())}});
        // The second failure shows that the worker took a new schedule after the first timeout and
        // was not stuck in the old call.
        EXPECT_TRUE(fltest::eventually([&] { return worker.failures().size() == 2; }));
    }
    // Lets the service run again before the fixture takes it down.
    kill(server_pid, SIGCONT);
}

}  // namespace
}  // namespace fernlark

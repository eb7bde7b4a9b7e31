// What the D-Bus services cost the GUI thread at start-up and per status-line
// change: creating the tray with and without a watcher (and without a bus at
// all), following the portal's colour scheme with and without a portal, and
// the two tray updates. All on a private dbus-daemon started here.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include <sdbus-c++/sdbus-c++.h>

#include "platform/color_scheme.hpp"
#include "platform/sni_tray.hpp"
#include "support/test_watcher.hpp"

// Times the creation and updating of the tray and the set-up of the colour scheme against a
// message bus that belongs to the benchmark. BenchBus starts the daemon and publishes its address
// in the environment, where session connections opened afterwards find it. It is therefore the
// first local in each benchmark that uses it, and the last destroyed. A watcher or a portal is
// then added, or left out, to make the case being measured.
extern char** environ;

namespace fernlark {
namespace {

using Clock = std::chrono::steady_clock;

// A session bus of the benchmark's own; DBUS_SESSION_BUS_ADDRESS points at it
// while it lives.
class BenchBus {
public:
    BenchBus() {
        // The process id in the name keeps two runs at the same time apart.
        dir_ = std::filesystem::temp_directory_path() / ("fernlark-tray-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
        const auto config = dir_ / "session.conf";
        // The temporary stream is closed at the end of this statement, so the configuration is on
        // disk before the daemon is started with it.
        std::ofstream(config) << "<busconfig><type>session</type><listen>unix:dir=" << dir_.string()
                              << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                                 "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                                 "<allow own=\"*\"/></policy></busconfig>\n";
        int fds[2];
        if (pipe(fds) != 0) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The pipe's write end becomes descriptor 3 in the child, the one --print-address=3 names;
        // the daemon's error output is discarded.
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const std::string config_arg = "--config-file=" + config.string();
        // With --nofork the daemon stays the direct child, so pid_ is the process the destructor
        // signals and waits for.
        const char* argv[] = {"dbus-daemon", config_arg.c_str(), "--nofork", "--print-address=3", nullptr};
        if (posix_spawnp(&pid_, "dbus-daemon", &actions, nullptr, const_cast<char**>(argv), environ) != 0) {
            throw std::runtime_error("dbus-daemon did not start");
        }
        posix_spawn_file_actions_destroy(&actions);
        // The parent gives up its copy of the write end. Otherwise a daemon that died early would
        // not show as end of file, and the loop below would sit out its timeout.
        close(fds[1]);
        std::string line;
        pollfd pfd{fds[0], POLLIN, 0};
        // The address may arrive in pieces, so reading goes on until a newline is seen. Each wait
        // lasts at most 10 seconds; a timeout, end of file or read error leaves the line
        // incomplete, which is checked after the loop.
        while (line.find('\n') == std::string::npos && poll(&pfd, 1, 10000) > 0) {
            char buf[256];
            const ssize_t n = read(fds[0], buf, sizeof buf);
            if (n <= 0) break;
            line.append(buf, static_cast<size_t>(n));
        }
        close(fds[0]);
        if (line.find('\n') == std::string::npos) throw std::runtime_error("dbus-daemon gave no address");
        line.resize(line.find('\n'));
        setenv("DBUS_SESSION_BUS_ADDRESS", line.c_str(), 1);
        address_ = line;
    }
    ~BenchBus() {
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        kill(pid_, SIGTERM);
        // Waiting reaps the child and makes sure the daemon has exited before its directory is
        // deleted.
        waitpid(pid_, nullptr, 0);
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

private:
    std::filesystem::path dir_;
    pid_t pid_ = -1;
    std::string address_;
};

// The tray's bus name is the same for every tray of this process: wait until
// the previous one has let go of it.
void wait_until_released(const std::string& name) {
    auto connection = sdbus::createSessionBusConnection();
    auto bus = sdbus::createProxy(*connection, "org.freedesktop.DBus", "/org/freedesktop/DBus");
    // Asks up to 1000 times with a pause of 1 ms between, so it gives up after a little over a
    // second and returns even if the name is still owned.
    for (int i = 0; i < 1000; ++i) {
        bool owned = true;
        bus->callMethod("NameHasOwner").onInterface("org.freedesktop.DBus").withArguments(name).storeResultsTo(owned);
        if (!owned) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Only the sending end goes into the tray; the receiver is dropped on return, so nobody reads its
// actions here. Callers must test the result, which is null when no tray could be made.
std::unique_ptr<SniTray> make_tray() {
    auto [tx, rx] = make_channel<TrayAction>();
    return SniTray::create(Language::English, std::move(tx), [] {});
}

void BM_TrayCreateWithWatcher(benchmark::State& state) {
    BenchBus bus;
    fltest::TestWatcher watcher;
    for (auto _ : state) {
        const auto start = Clock::now();
        auto tray = make_tray();
        // The clock is read before the tray is torn down and its name released, so only the
        // creation counts.
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (!tray) {
            state.SkipWithError("no tray with a watcher present");
            break;
        }
        // The name is copied out because the tray is gone by the time it is waited for.
        const std::string name = tray->service_name();
        tray.reset();
        wait_until_released(name);
    }
}
BENCHMARK(BM_TrayCreateWithWatcher)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_TrayCreateWithoutWatcher(benchmark::State& state) {
    BenchBus bus;
    for (auto _ : state) {
        auto tray = make_tray();
        if (tray) state.SkipWithError("a tray without a watcher");
    }
}
BENCHMARK(BM_TrayCreateWithoutWatcher)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_TrayCreateWithoutBus(benchmark::State& state) {
    // No daemon is started here; the address names a socket that does not exist, so connecting
    // fails.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/fernlark-bench-bus", 1);
    for (auto _ : state) {
        auto tray = make_tray();
        if (tray) state.SkipWithError("a tray without a bus");
    }
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
}
BENCHMARK(BM_TrayCreateWithoutBus)->Unit(benchmark::kMillisecond)->Iterations(50);

// The GUI-thread side of a status-line change: both updates, as the frame update makes them.
void BM_TrayUpdate(benchmark::State& state) {
    BenchBus bus;
    fltest::TestWatcher watcher;
    auto tray = make_tray();
    if (!tray) {
        state.SkipWithError("no tray");
        return;
    }
    int n = 0;
    for (auto _ : state) {
        ++n;
        // Both values change on each pass, so no update repeats the one before. The first pass
        // shows 24:00, the 24th 1:00 and the 25th 25:00, while the label follows whether n is
        // even.
        tray->set_tooltip("Focus Time \u00B7 " + std::to_string(25 - n % 25) + ":00");
        tray->set_start_pause_label(n % 2 == 0, Language::English);
    }
}
BENCHMARK(BM_TrayUpdate)->Unit(benchmark::kMicrosecond);

// A portal that answers "prefer dark".
class BenchPortal {
public:
    BenchPortal() {
        connection_ = sdbus::createSessionBusConnection();
        object_ = sdbus::createObject(*connection_, "/org/freedesktop/portal/desktop");
        // Both arguments are ignored: whatever setting is asked for, the answer is 1.
        object_->registerMethod("Read").onInterface("org.freedesktop.portal.Settings").implementedAs([](const std::string&, const std::string&) {
            return sdbus::Variant(sdbus::Variant(std::uint32_t{1}));
        });
        object_->finishRegistration();
        // The name is requested only once the object is registered, so a client that finds the
        // portal also finds its method.
        connection_->requestName("org.freedesktop.portal.Desktop");
        // Requests are served on a separate thread, leaving the benchmark's own thread free to be
        // the client.
        connection_->enterEventLoopAsync();
    }
    ~BenchPortal() {
        // The loop is stopped first so that no call is being handled while the object goes away;
        // the connection outlives both steps.
        connection_->leaveEventLoop();
        object_.reset();
    }

private:
    std::unique_ptr<sdbus::IConnection> connection_;
    std::unique_ptr<sdbus::IObject> object_;
};

void BM_ColorSchemeWithPortal(benchmark::State& state) {
    BenchBus bus;
    BenchPortal portal;
    for (auto _ : state) {
        const auto start = Clock::now();
        auto scheme = ColorScheme::create([] {});
        // Taken right after creation, so reading the answer and destroying the scheme are left out
        // of the figure.
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (scheme->system_dark() != true) state.SkipWithError("portal not read");
    }
}
BENCHMARK(BM_ColorSchemeWithPortal)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_ColorSchemeWithoutPortal(benchmark::State& state) {
    BenchBus bus;
    for (auto _ : state) {
        const auto start = Clock::now();
        auto scheme = ColorScheme::create([] {});
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (scheme->system_dark()) state.SkipWithError("an answer without a portal");
    }
}
BENCHMARK(BM_ColorSchemeWithoutPortal)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace
}  // namespace fernlark

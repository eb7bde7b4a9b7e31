// Measures the `fernlark` program's command line from outside, against a
// real running copy under a private Xvfb and session bus:
//  - a second start on the same data directory, which hands over to the
//    running copy and ends (goal: under 100 ms),
//  - --status, --status --json, --toggle, --version and --export with a history.
// Usage: control_measure [--runs R] [--sessions N] [--binary PATH]
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sdbus-c++/sdbus-c++.h>

#include "heavy_history.hpp"
#include "platform/app_bus.hpp"
#include "store/formats.hpp"
#include "support/private_bus.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"
#include "support/xvfb.hpp"

using namespace std::chrono;
using namespace std::chrono_literals;

namespace {

using Env = std::map<std::string, std::optional<std::string>>;

// Summary of one command's repeated runs. all_ok drops to false on a single bad run and stays
// there, while the timings still cover every run, bad ones included.
struct Timing {
    double median_ms = 0, best_ms = 0, worst_ms = 0;
    bool all_ok = true;
};

// Runs `binary args` to its end `runs` times; wall time from fork to reap.
Timing time_runs(const std::string& binary, const std::vector<std::string>& args, const Env& env, int runs) {
    std::vector<double> ms;
    Timing t;
    // runs must be at least 1, since the median, front and back below need an element; main clamps
    // --runs for this reason. The runs go one after another, so they never compete with each other
    // for the CPU.
    for (int i = 0; i < runs; ++i) {
        std::vector<std::string> argv{binary};
        argv.insert(argv.end(), args.begin(), args.end());
        // The argument list is built before the clock starts, so only the process's own life is
        // timed.
        const auto start = steady_clock::now();
        fltest::Process p({.argv = argv, .env = env});
        const auto status = p.wait_for(10s);
        ms.push_back(duration<double, std::milli>(steady_clock::now() - start).count());
        // A run that has not ended after 10 s counts as failed, and its wait of about 10 000 ms
        // stays in the figures. A non-zero exit status also counts as failed, except for --toggle,
        // where only the timeout does.
        if (!status || (*status != 0 && args != std::vector<std::string>{"--toggle"})) t.all_ok = false;
    }
    std::sort(ms.begin(), ms.end());
    // For an even number of runs this is the upper of the two middle values: 20 runs give index
    // 10, the 11th fastest.
    t.median_ms = ms[ms.size() / 2];
    t.best_ms = ms.front();
    t.worst_ms = ms.back();
    return t;
}

void report(const char* what, const Timing& t, int runs) {
    std::printf("%-34s median %6.1f ms, best %6.1f ms, worst %6.1f ms over %d runs%s\n", what, t.median_ms, t.best_ms,
                t.worst_ms, runs, t.all_ok ? "" : "  (SOME RUNS FAILED)");
}

void write_history(const std::string& dir, int count) {
    using namespace std::chrono;
    const auto history = fernlark::heavy_history(sys_days{2016y / January / 1d}, sys_days{2026y / December / 1d}, count);
    fltest::write_file(dir + "/sessions.json", fernlark::sessions_to_json(history));
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 20, sessions = 10000;
    std::string binary = FERNLARK_BINARY;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Text that is not a number reads as 0, which becomes one run here; for --sessions, 0 or
        // less means no history file is written.
        if (arg == "--runs" && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--sessions" && i + 1 < argc) sessions = std::atoi(argv[++i]);
        else if (arg == "--binary" && i + 1 < argc) binary = argv[++i];
    }
    // Declared before the running copy, so that on every return the copy is destroyed first, and
    // its display, bus and data directory only afterwards.
    fltest::Xvfb xvfb;
    fltest::PrivateBus bus;
    fltest::TempDir data;
    if (sessions > 0) write_history(data.str(), sessions);
    // The running copy and every timed command share this environment: the same data directory and
    // bus are what let a second start find the first.
    const Env env = {
        {"DISPLAY", xvfb.display()},          {"WAYLAND_DISPLAY", std::nullopt}, {"FERNLARK_DATA_DIR", data.str()},
        {"FERNLARK_THEME", "dark"},           {"SDL_AUDIODRIVER", "dummy"},      {"DBUS_SESSION_BUS_ADDRESS", bus.address()},
    };

    // The running copy; it is ready for a hand-over once it owns its name.
    fltest::Process copy({.argv = {binary}, .env = env});
    auto client = sdbus::createSessionBusConnectionWithAddress(bus.address());
    auto driver = sdbus::createProxy(*client, "org.freedesktop.DBus", "/org/freedesktop/DBus");
    // The name is derived from the data directory, so it must come from the same path that
    // FERNLARK_DATA_DIR holds.
    const std::string name = fernlark::directory_bus_name(data.path());
    const bool up = fltest::eventually(
        [&] {
            bool owned = false;
            driver->callMethod("NameHasOwner").onInterface("org.freedesktop.DBus").withArguments(name).storeResultsTo(owned);
            return owned;
        },
        30s);
    if (!up || !copy.running()) {
        std::fprintf(stderr, "the running copy did not come up\n");
        return 1;
    }
    std::this_thread::sleep_for(2s);  // let its start-up settle

    const Timing second = time_runs(binary, {}, env, runs);
    report("second start (hand-over)", second, runs);
    report("--status", time_runs(binary, {"--status"}, env, runs), runs);
    report("--status --json", time_runs(binary, {"--status", "--json"}, env, runs), runs);
    report("--toggle", time_runs(binary, {"--toggle"}, env, runs), runs);
    report("--version", time_runs(binary, {"--version"}, env, runs), runs);
    const std::string export_label = "--export csv (" + std::to_string(sessions) + " sessions)";
    report(export_label.c_str(), time_runs(binary, {"--export", "csv"}, env, runs), runs);
    const std::string json_label = "--export json (" + std::to_string(sessions) + " sessions)";
    report(json_label.c_str(), time_runs(binary, {"--export", "json"}, env, runs), runs);

    // The exit code reflects only the hand-over runs and the copy's survival. A missed 100 ms goal
    // or a failure in another command is printed but still returns 0.
    const bool ok = copy.running() && second.all_ok;
    std::printf("second start under 100 ms: %s (median %.1f ms)\n", second.median_ms < 100.0 ? "yes" : "NO", second.median_ms);
    copy.signal(SIGTERM);
    copy.wait_for(10s);
    return ok ? 0 : 1;
}

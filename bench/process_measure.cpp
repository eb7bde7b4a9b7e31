// Measures the real program from outside, under a private Xvfb:
//  - time from exec until the window shows its first painted frame,
//  - CPU time used while left idle (as a percentage of one core),
//  - memory (PSS, and resident now and at the peak),
//  - with --states, the cost of each state the window spends its day in:
//    idle, running with seconds shown, running in whole minutes, the pointer
//    moving over the timer page. For each: CPU of the program and of the X
//    server, wake-ups of the GUI thread, presents per second and the pixels
//    each present repaints (from the X server's damage reports), and for
//    the drawing states the same against a baseline of the same build that
//    redraws every frame whole (FERNLARK_FULL_REDRAW=1); for whole minutes,
//    the floor of a bare SDL + OpenGL window presenting as often (wake_floor).
// Usage: process_measure [--idle S] [--runs R] [--sessions N] [--states S] [VAR=VALUE ...]
//   --runs R       start the program R times and report the median first frame
//   --states S     measure every state for S seconds (the pointer for S / 3)
//   --sessions N   start with a history of N sessions in the data directory
//   --binary PATH  measure another build of the program (to compare two)
//   --no-session-bus  run it without a D-Bus session bus. A desktop session
//                  always has one; without it libdbus (which SDL loads for
//                  input methods) launches a bus daemon of its own, ~25 ms.
// Before Xlib, which defines Status as a macro.
#include "store/formats.hpp"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <vector>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "support/private_bus.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"
#include "support/xvfb.hpp"

using namespace std::chrono;
using namespace std::chrono_literals;

namespace {

// CPU time of all the process's threads in nanoseconds (the scheduler's own
// count; the tick-based figures of /proc/PID/stat are 10 ms coarse, which is
// a third of the whole idle budget over 30 s).
double cpu_seconds(pid_t pid) {
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code ec;
    double total = 0.0;
    for (const auto& task : std::filesystem::directory_iterator(tasks, ec)) {
        std::ifstream in(task.path() / "schedstat");
        unsigned long long ns = 0;
        if (in >> ns) total += static_cast<double>(ns) / 1e9;
    }
    return total;
}

// Proportional set size: the process's own pages plus its share of pages it
// maps with others, what it really costs the machine's memory.
long pss_kb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("Pss:", 0) == 0) return std::stol(line.substr(4));
    }
    return -1;
}

long status_kb(pid_t pid, const std::string& key) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key + ":", 0) == 0) return std::stol(line.substr(key.size() + 1));
    }
    return -1;
}

bool window_of(Display* d, Window w, pid_t pid) {
    const Atom pid_atom = XInternAtom(d, "_NET_WM_PID", False);
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char* data = nullptr;
    bool match = false;
    if (XGetWindowProperty(d, w, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after, &data) == Success && data) {
        match = items == 1 && static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid;
        XFree(data);
    }
    return match;
}

// The mapped top-level window of `pid`, looked for the slow way.
Window find_window(Display* d, pid_t pid) {
    Window root_ret, parent;
    Window* children = nullptr;
    unsigned n = 0;
    Window found = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root_ret, &parent, &children, &n)) return 0;
    for (unsigned i = 0; i < n && !found; ++i) {
        XWindowAttributes attrs;
        if (XGetWindowAttributes(d, children[i], &attrs) && attrs.map_state == IsViewable && window_of(d, children[i], pid)) {
            found = children[i];
        }
    }
    if (children) XFree(children);
    return found;
}

bool painted(Display* d, Window w) {
    XWindowAttributes attrs;
    if (!XGetWindowAttributes(d, w, &attrs) || attrs.map_state != IsViewable) return false;
    XImage* img = XGetImage(d, w, 2, 2, 1, 1, AllPlanes, ZPixmap);
    if (!img) return false;
    const unsigned long pixel = XGetPixel(img, 0, 0);
    XDestroyImage(img);
    return pixel != 0;  // Xvfb starts windows black; the dark theme is #1C1C1E
}

// Waits until the program's window shows a painted frame and returns the
// milliseconds since `start`, or a negative value. The wait for the window
// follows the server's map events rather than asking it over and over: on a
// machine with two cores a busy poll takes time from the program it measures.
double first_frame_ms(Display* display, fltest::Process& app, steady_clock::time_point start, Window* shown = nullptr) {
    Window window = 0;
    while (steady_clock::now() - start < seconds(30) && app.running()) {
        if (!window) {
            while (XPending(display)) {
                XEvent event;
                XNextEvent(display, &event);
                if (event.type == MapNotify && window_of(display, event.xmap.window, app.pid())) window = event.xmap.window;
            }
            if (!window) {
                pollfd fd{ConnectionNumber(display), POLLIN, 0};
                // Wakes on the next event; the timeout only watches for an
                // early exit.
                if (poll(&fd, 1, 50) == 0) window = find_window(display, app.pid());
                continue;
            }
        }
        if (painted(display, window)) {
            if (shown) *shown = window;
            return duration<double, std::milli>(steady_clock::now() - start).count();
        }
        std::this_thread::sleep_for(milliseconds(1));
    }
    std::fprintf(stderr, "no painted frame: %s\n",
                 !app.running() ? "the program ended" : window ? "the window stayed black" : "no window was mapped");
    return -1.0;
}

void write_history(const std::string& dir, int count) {
    using namespace fernlark;
    SessionHistory history;
    const Instant first = Instant{sys_days{2016y / January / 1d}.time_since_epoch()};
    for (int i = 0; i < count; ++i) {
        history.push_back({first + minutes{i * 50}, 1500, i % 3 == 0 ? std::optional<std::string>("Thesis") : std::nullopt});
    }
    fltest::write_file(dir + "/sessions.json", sessions_to_json(history));
}

// Times each thread of `pid` was put on a CPU (the scheduler's count): the
// GUI thread's own (its task id is the process id) and all threads'.
struct Wakes {
    unsigned long long gui = 0;
    unsigned long long all = 0;
};
Wakes wakes_of(pid_t pid) {
    Wakes w;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator(tasks, ec)) {
        std::ifstream in(task.path() / "schedstat");
        unsigned long long ns = 0, wait = 0, runs = 0;
        if (!(in >> ns >> wait >> runs)) continue;
        w.all += runs;
        if (task.path().filename() == std::to_string(pid)) w.gui = runs;
    }
    return w;
}

struct Scenario {
    const char* name;
    const char* settings_json;  // nullptr: defaults
    bool running = false;
    bool pointer = false;
    bool full_redraw = false;  // the baseline
    double goal_app = -1.0;    // % of one core, < 0: none
    double goal_x = -1.0;
};

struct StateCost {
    double app = 0.0;  // % of one core
    double x = 0.0;
    Wakes wakes;
    double presents_per_second = 0.0;
    double pixels_per_present = 0.0;
};

std::string rfc3339(system_clock::time_point t) {
    const std::time_t c = system_clock::to_time_t(t);
    std::tm tm{};
    gmtime_r(&c, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

// The pointer's way over the timer page: along the control row and back,
// then down through the dial and the notice, 6 px a step.
std::vector<std::pair<int, int>> pointer_path() {
    std::vector<std::pair<int, int>> path;
    for (int x = 40; x <= 420; x += 6) path.emplace_back(x, 523);
    for (int x = 420; x >= 40; x -= 6) path.emplace_back(x, 523);
    for (int y = 100; y <= 720; y += 6) path.emplace_back(230, y);
    for (int y = 720; y >= 100; y -= 6) path.emplace_back(230, y);
    return path;
}

StateCost measure_state(const Scenario& scenario, const std::string& binary,
                        std::map<std::string, std::optional<std::string>> env, Display* display, pid_t xvfb, int seconds) {
    StateCost cost;
    fltest::TempDir data;
    env["FERNLARK_DATA_DIR"] = data.str();
    if (scenario.full_redraw) env["FERNLARK_FULL_REDRAW"] = "1";
    if (scenario.settings_json) fltest::write_file(data.str() + "/settings.json", scenario.settings_json);
    if (scenario.running) {
        fltest::write_file(data.str() + "/timer.json",
                           R"({"phase": "focus", "cycle_index": 1, "status": {"kind": "running", "end": ")" +
                               rfc3339(system_clock::now() + minutes(24) + std::chrono::seconds(seconds)) + R"("}})");
    }
    fltest::Process app(fltest::ProcessOptions{.argv = {binary}, .env = env});
    Window window = 0;
    if (first_frame_ms(display, app, steady_clock::now(), &window) < 0 || !window) return cost;
    std::this_thread::sleep_for(2s);  // let start-up settle

    int damage_event = 0, damage_error = 0;
    const bool damage = XDamageQueryExtension(display, &damage_event, &damage_error);
    const Damage watch = damage ? XDamageCreate(display, window, XDamageReportRawRectangles) : 0;
    XSync(display, False);
    long presents = 0;
    double pixels = 0.0;
    Time last_stamp = 0;
    auto drain = [&] {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (!damage || event.type != damage_event + XDamageNotify) continue;
            const auto& notify = reinterpret_cast<const XDamageNotifyEvent&>(event);
            pixels += static_cast<double>(notify.area.width) * notify.area.height;
            // The rectangles of one present arrive with one time stamp.
            if (notify.timestamp != last_stamp) ++presents;
            last_stamp = notify.timestamp;
        }
    };
    drain();
    presents = 0;
    pixels = 0.0;

    const double app0 = cpu_seconds(app.pid()), x0 = cpu_seconds(xvfb);
    const Wakes wakes0 = wakes_of(app.pid());
    const auto start = steady_clock::now();
    const auto stop = start + std::chrono::seconds(seconds);
    const auto path = pointer_path();
    std::size_t step = 0;
    while (steady_clock::now() < stop) {
        if (scenario.pointer) {
            const auto [x, y] = path[step++ % path.size()];
            XWarpPointer(display, 0, window, 0, 0, 0, 0, x, y);
            XFlush(display);
            std::this_thread::sleep_for(16ms);  // a mouse reports about 60 times a second
        } else {
            std::this_thread::sleep_for(100ms);
        }
        drain();
    }
    const double elapsed = duration<double>(steady_clock::now() - start).count();
    const double app1 = cpu_seconds(app.pid()), x1 = cpu_seconds(xvfb);
    const Wakes wakes1 = wakes_of(app.pid());
    XSync(display, False);
    drain();
    if (damage) XDamageDestroy(display, watch);
    app.signal(SIGTERM);
    app.wait_for(10s);

    cost.app = 100.0 * (app1 - app0) / elapsed;
    cost.x = 100.0 * (x1 - x0) / elapsed;
    cost.wakes = {wakes1.gui - wakes0.gui, wakes1.all - wakes0.all};
    cost.presents_per_second = static_cast<double>(presents) / elapsed;
    cost.pixels_per_present = presents > 0 ? pixels / static_cast<double>(presents) : 0.0;
    return cost;
}

// What a bare SDL and OpenGL window costs (wake_floor) when it wakes and
// copies a small rectangle `presents_per_second` times a second: the floor
// under any figure of a window that shows a change that often here.
double floor_cost(const std::map<std::string, std::optional<std::string>>& env, double presents_per_second, int seconds) {
    if (!(presents_per_second > 0.0)) return 0.0;
    const int period_ms = static_cast<int>(std::lround(1000.0 / presents_per_second));
    std::map<std::string, std::optional<std::string>> floor_env = {{"DISPLAY", env.at("DISPLAY")}};
    fltest::Process floor(fltest::ProcessOptions{.argv = {WAKE_FLOOR_BINARY, std::to_string(period_ms)}, .env = floor_env});
    std::this_thread::sleep_for(2s);  // as the program gets
    const double cpu0 = cpu_seconds(floor.pid());
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double cpu1 = cpu_seconds(floor.pid());
    floor.signal(SIGTERM);
    floor.wait_for(10s);
    return 100.0 * (cpu1 - cpu0) / seconds;
}

void report(const Scenario& s, const StateCost& c, int seconds) {
    std::printf("%-34s program %.3f %% of a core%s, X server %.3f %%%s; GUI thread woke %llu times in %d s (all threads %llu); "
                "%.2f presents/s, %.0f pixels a present\n",
                s.name, c.app, s.goal_app >= 0 ? (c.app <= s.goal_app ? " (goal met)" : " (OVER GOAL)") : "", c.x,
                s.goal_x >= 0 ? (c.x <= s.goal_x ? " (goal met)" : " (OVER GOAL)") : "", c.wakes.gui, seconds, c.wakes.all,
                c.presents_per_second, c.pixels_per_present);
}

void measure_states(const std::string& binary, const std::map<std::string, std::optional<std::string>>& env,
                    Display* display, pid_t xvfb, int seconds) {
    const char* minutes_only = R"({"show_seconds": false})";
    // Goals, in % of one core: running with seconds 0.35 (X server 0.15),
    // whole minutes 0.05, idle 0.01 and no wake-up, the pointer 8.
    const Scenario idle{"idle, window shown:", nullptr, false, false, false, 0.01, -1.0};
    const Scenario running{"running, seconds shown:", nullptr, true, false, false, 0.35, 0.15};
    const Scenario running_whole{"  baseline, whole redraws:", nullptr, true, false, true};
    const Scenario minutes{"running, whole minutes:", minutes_only, true, false, false, 0.05, -1.0};
    const Scenario pointer{"pointer moving over the timer:", nullptr, true, true, false, 8.0, -1.0};
    const Scenario pointer_whole{"  baseline, whole redraws:", nullptr, true, true, true};
    const int pointer_seconds = std::max(5, seconds / 3);

    const StateCost idle_cost = measure_state(idle, binary, env, display, xvfb, seconds);
    report(idle, idle_cost, seconds);
    if (idle_cost.wakes.gui != 0) std::printf("  OVER GOAL: the idle GUI thread should not wake at all\n");
    const StateCost run_cost = measure_state(running, binary, env, display, xvfb, seconds);
    report(running, run_cost, seconds);
    const StateCost run_base = measure_state(running_whole, binary, env, display, xvfb, seconds);
    report(running_whole, run_base, seconds);
    if (run_base.app > 0.0) {
        std::printf("  partial redraw against whole redraws: program %.2f×, X server %.2f×\n", run_cost.app / run_base.app,
                    run_base.x > 0.0 ? run_cost.x / run_base.x : 0.0);
    }
    const StateCost minutes_cost = measure_state(minutes, binary, env, display, xvfb, seconds);
    report(minutes, minutes_cost, seconds);
    // The goal is below what waking and presenting alone cost on some
    // machines: show that floor, at the same rate, beside the figure.
    const double floor = floor_cost(env, minutes_cost.presents_per_second, seconds);
    std::printf("  floor, a bare SDL + OpenGL window waking %.2f times/s to copy 20 x 20 pixels: %.3f %% of a core "
                "(the program costs %.2f× that)\n",
                minutes_cost.presents_per_second, floor, floor > 0.0 ? minutes_cost.app / floor : 0.0);
    const StateCost pointer_cost = measure_state(pointer, binary, env, display, xvfb, pointer_seconds);
    report(pointer, pointer_cost, pointer_seconds);
    const StateCost pointer_base = measure_state(pointer_whole, binary, env, display, xvfb, pointer_seconds);
    report(pointer_whole, pointer_base, pointer_seconds);
    if (pointer_base.app > 0.0) {
        std::printf("  partial redraw against whole redraws: program %.2f×, X server %.2f×\n",
                    pointer_cost.app / pointer_base.app, pointer_base.x > 0.0 ? pointer_cost.x / pointer_base.x : 0.0);
    }
}

}  // namespace

int main(int argc, char** argv) {
    int idle_seconds = 30, runs = 1, sessions = 0, state_seconds = 0;
    std::string binary = FERNLARK_BINARY;
    bool session_bus = true;
    std::map<std::string, std::optional<std::string>> extra;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--idle" && i + 1 < argc) idle_seconds = std::atoi(argv[++i]);
        else if (arg == "--runs" && i + 1 < argc) runs = std::atoi(argv[++i]);
        else if (arg == "--sessions" && i + 1 < argc) sessions = std::atoi(argv[++i]);
        else if (arg == "--states" && i + 1 < argc) state_seconds = std::atoi(argv[++i]);
        else if (arg == "--binary" && i + 1 < argc) binary = argv[++i];
        else if (arg == "--no-session-bus") session_bus = false;
        else if (const auto eq = arg.find('='); eq != std::string::npos) extra[arg.substr(0, eq)] = arg.substr(eq + 1);
    }
    fltest::Xvfb xvfb;
    fltest::TempDir data;
    if (sessions > 0) write_history(data.str(), sessions);
    std::map<std::string, std::optional<std::string>> env = {
        {"DISPLAY", xvfb.display()},
        {"FERNLARK_DATA_DIR", data.str()},
        {"FERNLARK_THEME", "dark"},
        {"SDL_AUDIODRIVER", "dummy"},
    };
    std::unique_ptr<fltest::PrivateBus> bus;
    if (session_bus) {
        bus = std::make_unique<fltest::PrivateBus>();
        env["DBUS_SESSION_BUS_ADDRESS"] = bus->address();
    } else {
        env["DBUS_SESSION_BUS_ADDRESS"] = std::nullopt;
    }
    for (auto& [k, v] : extra) env[k] = v;
    // Windows of earlier runs vanish while we look at them: ignore X errors.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    Display* display = XOpenDisplay(xvfb.display().c_str());
    if (!display) {
        std::fprintf(stderr, "cannot open the Xvfb display\n");
        return 1;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    // Every run but the last is stopped once its first frame is on screen;
    // the last one stays for the idle measurement.
    std::vector<double> firsts;
    std::unique_ptr<fltest::Process> app;
    for (int r = 0; r < std::max(runs, 1); ++r) {
        if (app) {
            app->signal(SIGTERM);
            app->wait_for(seconds(10));
        }
        const auto start = steady_clock::now();
        app = std::make_unique<fltest::Process>(fltest::ProcessOptions{.argv = {binary}, .env = env});
        const double ms = first_frame_ms(display, *app, start);
        if (ms < 0) {
            std::fprintf(stderr, "the window never showed a frame\n");
            return 1;
        }
        firsts.push_back(ms);
    }
    std::sort(firsts.begin(), firsts.end());
    std::printf("first frame on screen (%d sessions): median %.0f ms, best %.0f ms, worst %.0f ms over %zu runs\n", sessions,
                firsts[firsts.size() / 2], firsts.front(), firsts.back(), firsts.size());
    if (state_seconds > 0) {
        app->signal(SIGTERM);
        app->wait_for(seconds(10));
        app.reset();
        measure_states(binary, env, display, xvfb.pid(), state_seconds);
    }
    if (idle_seconds <= 0 || !app) return 0;
    std::this_thread::sleep_for(seconds(2));  // let start-up settle
    const double cpu0 = cpu_seconds(app->pid());
    std::this_thread::sleep_for(seconds(idle_seconds));
    const double cpu1 = cpu_seconds(app->pid());
    std::printf("idle CPU over %d s: %.3f %% of one core\n", idle_seconds, 100.0 * (cpu1 - cpu0) / idle_seconds);
    std::printf("memory: PSS %.1f MB; resident %.1f MB, at the peak %.1f MB\n", pss_kb(app->pid()) / 1024.0,
                status_kb(app->pid(), "VmRSS") / 1024.0, status_kb(app->pid(), "VmHWM") / 1024.0);
    XCloseDisplay(display);
    return 0;
}

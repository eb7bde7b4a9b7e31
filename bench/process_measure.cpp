// Measures the real program from outside, under a private Xvfb:
//  - time from exec until the window shows its first painted frame,
//  - CPU time used while left idle (as a percentage of one core),
//  - peak resident memory.
// Usage: process_measure [--idle S] [--runs R] [--sessions N] [VAR=VALUE ...]
//   --runs R       start the program R times and report the median first frame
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
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <vector>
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
double first_frame_ms(Display* display, fltest::Process& app, steady_clock::time_point start) {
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
        if (painted(display, window)) return duration<double, std::milli>(steady_clock::now() - start).count();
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

}  // namespace

int main(int argc, char** argv) {
    int idle_seconds = 30, runs = 1, sessions = 0;
    std::string binary = FERNLARK_BINARY;
    bool session_bus = true;
    std::map<std::string, std::optional<std::string>> extra;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--idle" && i + 1 < argc) idle_seconds = std::atoi(argv[++i]);
        else if (arg == "--runs" && i + 1 < argc) runs = std::atoi(argv[++i]);
        else if (arg == "--sessions" && i + 1 < argc) sessions = std::atoi(argv[++i]);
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
    if (idle_seconds <= 0) return 0;
    std::this_thread::sleep_for(seconds(2));  // let start-up settle
    const double cpu0 = cpu_seconds(app->pid());
    std::this_thread::sleep_for(seconds(idle_seconds));
    const double cpu1 = cpu_seconds(app->pid());
    std::printf("idle CPU over %d s: %.3f %% of one core\n", idle_seconds, 100.0 * (cpu1 - cpu0) / idle_seconds);
    std::printf("peak resident memory: %.1f MB (now %.1f MB)\n", status_kb(app->pid(), "VmHWM") / 1024.0,
                status_kb(app->pid(), "VmRSS") / 1024.0);
    XCloseDisplay(display);
    return 0;
}

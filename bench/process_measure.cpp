// Measures the real program from outside, under a private Xvfb:
//  - time from exec until the window shows its first painted frame,
//  - CPU time used while left idle (as a percentage of one core),
//  - peak resident memory.
// Usage: process_measure [idle-seconds] [extra VAR=VALUE ...]
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "support/process.hpp"
#include "support/temp_dir.hpp"
#include "support/xvfb.hpp"

using namespace std::chrono;

namespace {

double cpu_seconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    const auto close = line.rfind(')');
    std::istringstream fields(line.substr(close + 2));
    std::string f;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> f; ++i) {
        if (i == 14) utime = std::stol(f);
        if (i == 15) stime = std::stol(f);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

long status_kb(pid_t pid, const std::string& key) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key + ":", 0) == 0) return std::stol(line.substr(key.size() + 1));
    }
    return -1;
}

// The first top-level window whose _NET_WM_PID is `pid`.
Window find_window(Display* d, pid_t pid) {
    const Atom pid_atom = XInternAtom(d, "_NET_WM_PID", True);
    if (pid_atom == None) return 0;
    Window root_ret, parent;
    Window* children = nullptr;
    unsigned n = 0;
    Window found = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root_ret, &parent, &children, &n)) return 0;
    for (unsigned i = 0; i < n && !found; ++i) {
        Atom type;
        int format;
        unsigned long items, after;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(d, children[i], pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after, &data) ==
                Success &&
            data) {
            if (items == 1 && static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid) found = children[i];
            XFree(data);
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

}  // namespace

int main(int argc, char** argv) {
    const int idle_seconds = argc > 1 ? std::atoi(argv[1]) : 30;
    fltest::Xvfb xvfb;
    fltest::TempDir data;
    std::map<std::string, std::optional<std::string>> env = {
        {"DISPLAY", xvfb.display()},
        {"FERNLARK_DATA_DIR", data.str()},
        {"FERNLARK_THEME", "dark"},
        {"SDL_AUDIODRIVER", "dummy"},
    };
    for (int i = 2; i < argc; ++i) {
        const std::string kv = argv[i];
        const auto eq = kv.find('=');
        if (eq != std::string::npos) env[kv.substr(0, eq)] = kv.substr(eq + 1);
    }
    Display* display = XOpenDisplay(xvfb.display().c_str());
    if (!display) {
        std::fprintf(stderr, "cannot open the Xvfb display\n");
        return 1;
    }

    const auto start = steady_clock::now();
    fltest::Process app({.argv = {FERNLARK_BINARY}, .env = env});
    Window window = 0;
    double first_frame_ms = -1;
    while (steady_clock::now() - start < seconds(20) && app.running()) {
        if (!window) window = find_window(display, app.pid());
        if (window && painted(display, window)) {
            first_frame_ms = duration<double, std::milli>(steady_clock::now() - start).count();
            break;
        }
        std::this_thread::sleep_for(microseconds(500));
    }
    if (first_frame_ms < 0) {
        std::fprintf(stderr, "the window never showed a frame\n");
        return 1;
    }
    std::this_thread::sleep_for(seconds(2));  // let start-up settle
    const double cpu0 = cpu_seconds(app.pid());
    std::this_thread::sleep_for(seconds(idle_seconds));
    const double cpu1 = cpu_seconds(app.pid());
    std::printf("first frame on screen: %.0f ms after exec\n", first_frame_ms);
    std::printf("idle CPU over %d s: %.3f %% of one core\n", idle_seconds, 100.0 * (cpu1 - cpu0) / idle_seconds);
    std::printf("peak resident memory: %.1f MB (now %.1f MB)\n", status_kb(app.pid(), "VmHWM") / 1024.0,
                status_kb(app.pid(), "VmRSS") / 1024.0);
    XCloseDisplay(display);
    return 0;
}

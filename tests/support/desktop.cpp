/*
 * Runs a window manager on a virtual X display, drives windows through command-line X tools, and
 * starts the application under test there. Desktop passes its display to each tool, and Fernlark
 * keeps a reference to the Desktop, which must therefore outlive it. Windows are passed around as
 * the id text that xdotool prints.
 */
#include "support/desktop.hpp"

#include <cstdio>

namespace fltest {

Desktop::Desktop(const std::string& screen) : xvfb_(screen) {
    wm_ = std::make_unique<Process>(ProcessOptions{.argv = {"openbox"}, .env = {{"DISPLAY", xvfb_.display()}}});
    // The window manager is ready once it owns the WM selection and answers.
    eventually([&] {
        int status = -1;
        tool({"wmctrl", "-m"}, &status);
        return status == 0;
    });
}

// Members are destroyed in reverse order, so the window manager stops before the display it is
// connected to.
Desktop::~Desktop() = default;

std::string Desktop::tool(const std::vector<std::string>& argv, int* status) const { return x_tool(display(), argv, status); }

std::string Desktop::find_window(const std::string& regex) const {
    std::string out = tool({"xdotool", "search", "--name", regex});
    const auto nl = out.find('\n');
    return nl == std::string::npos ? out : out.substr(0, nl);
}

std::string Desktop::window_name(const std::string& id) const {
    std::string out = tool({"xdotool", "getwindowname", id});
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

bool Desktop::window_viewable(const std::string& id) const {
    return tool({"xwininfo", "-id", id}).find("IsViewable") != std::string::npos;
}

void Desktop::close_window(const std::string& id) const {
    char hex[32];
    // xdotool gives ids in decimal, but wmctrl lists them as padded hex: 4194305 has to be looked
    // up as 0x00400001. An empty id makes std::stoul throw.
    std::snprintf(hex, sizeof hex, "0x%08lx", std::stoul(id));
    eventually([&] { return tool({"wmctrl", "-l"}).find(hex) != std::string::npos; }, std::chrono::seconds(5));
    tool({"wmctrl", "-i", "-c", id});
}

Fernlark::Fernlark(const Desktop& desktop, const std::string& data_dir, FernlarkOptions options) : desktop_(desktop) {
    std::map<std::string, std::optional<std::string>> env = {
        {"DISPLAY", desktop.display()},
        {"WAYLAND_DISPLAY", std::nullopt},
        {"FERNLARK_DATA_DIR", data_dir},
        {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/fernlark-test-bus"},
        // Not installed, whatever this machine has: no themed icon.
        {"XDG_DATA_HOME", "/nonexistent/fernlark-test-data"},
        {"XDG_DATA_DIRS", "/nonexistent/fernlark-test-data"},
        {"SDL_AUDIODRIVER", "dummy"},
        {"LANGUAGE", "en"},
        {"TZ", "UTC"},
    };
    // Applied last, so a test can replace a default, or unset a variable by passing nullopt.
    for (auto& [k, v] : options.env) env[k] = v;
    process_ = std::make_unique<Process>(ProcessOptions{
        .argv = {FERNLARK_BINARY},
        .env = env,
        .stdout_path = (logs_ / "stdout").string(),
        .stderr_path = (logs_ / "stderr").string(),
    });
}

std::string Fernlark::stderr_text() const { return read_file((logs_ / "stderr").string()); }

std::string Fernlark::wait_for_window(std::chrono::milliseconds timeout) {
    std::string id;
    eventually(
        [&] {
            // Each try overwrites id, so after a timeout it is empty, which is how the caller
            // learns that no window came.
            id = desktop_.tool({"xdotool", "search", "--pid", std::to_string(process_->pid()), "--name", "Fernlark"});
            const auto nl = id.find('\n');
            if (nl != std::string::npos) id = id.substr(0, nl);
            return !id.empty();
        },
        timeout);
    return id;
}

}  // namespace fltest

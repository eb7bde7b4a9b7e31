#pragma once
// A desktop for end-to-end tests: Xvfb with a window manager, and the real
// fernlark binary started in it with a data directory of the test's own.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "support/process.hpp"
#include "support/temp_dir.hpp"
#include "support/xvfb.hpp"

namespace fltest {

class Desktop {
public:
    // Xvfb plus openbox (focus, close requests, minimise).
    explicit Desktop(const std::string& screen = "1280x1024x24");
    ~Desktop();
    const std::string& display() const { return xvfb_.display(); }
    // Runs an X tool (xdotool, wmctrl, xprop) on this display.
    std::string tool(const std::vector<std::string>& argv, int* status = nullptr) const;
    // The id of the first window whose name matches `regex` (xdotool search), or "".
    std::string find_window(const std::string& regex) const;
    std::string window_name(const std::string& id) const;
    bool window_viewable(const std::string& id) const;
    // Asks the window manager to close the window (its close button), once
    // the manager has taken the window on.
    void close_window(const std::string& id) const;

private:
    Xvfb xvfb_;
    std::unique_ptr<Process> wm_;
};

struct FernlarkOptions {
    std::map<std::string, std::optional<std::string>> env;  // on top of the defaults below
};

// The fernlark binary on a Desktop, with its own data directory, no session
// bus (unless the test sets DBUS_SESSION_BUS_ADDRESS) and a silent audio driver.
class Fernlark {
public:
    Fernlark(const Desktop& desktop, const std::string& data_dir, FernlarkOptions options = {});
    Process& process() { return *process_; }
    std::string stderr_text() const;
    // Waits for the main window to appear; returns its id or "".
    std::string wait_for_window(std::chrono::milliseconds timeout = std::chrono::seconds(15));

private:
    const Desktop& desktop_;
    TempDir logs_;
    std::unique_ptr<Process> process_;
};

}  // namespace fltest

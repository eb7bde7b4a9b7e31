#pragma once
// A private X server for one test (or one test suite): Xvfb on a display
// number it picks itself, stopped at the end.
#include <memory>
#include <string>

#include "support/process.hpp"

namespace fltest {

class Xvfb {
public:
    // Starts the server; throws when it does not come up within 10 s.
    explicit Xvfb(const std::string& screen = "1280x1024x24");
    ~Xvfb();
    // The value for DISPLAY, e.g. ":42".
    const std::string& display() const { return display_; }
    // The server process (whose CPU time a measurement may count).
    pid_t pid() const { return server_->pid(); }

private:
    std::unique_ptr<Process> server_;
    std::string display_;
};

// Runs an X client tool (xdotool, xprop, xwininfo) against `display`.
std::string x_tool(const std::string& display, const std::vector<std::string>& argv, int* exit_status = nullptr);

}  // namespace fltest

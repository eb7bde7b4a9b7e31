/*
 * Starts an Xvfb child, learns its display number from a pipe, and runs X client tools with
 * DISPLAY set for them alone.
 */
#include "support/xvfb.hpp"

#include <poll.h>
#include <unistd.h>

#include <stdexcept>

namespace fltest {

Xvfb::Xvfb(const std::string& screen) {
    // -displayfd: the server chooses a free display and writes its number to fd 3.
    server_ = std::make_unique<Process>(ProcessOptions{
        .argv = {"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"},
        .pipe_child_fd = 3,
    });
    std::string number;
    pollfd pfd{server_->pipe_fd(), POLLIN, 0};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        // Waiting in slices of 100 ms lets the loop check its deadline while the server is silent.
        if (poll(&pfd, 1, 100) > 0) {
            char buf[32];
            const ssize_t n = read(server_->pipe_fd(), buf, sizeof buf);
            // End of file, as when the server exits early, ends the wait; with nothing read, the
            // constructor throws. Otherwise chunks are joined up to the newline, so "4" and "2\n"
            // give ":42".
            if (n <= 0) break;
            number.append(buf, static_cast<size_t>(n));
            if (number.find('\n') != std::string::npos) break;
        }
    }
    while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
    if (number.empty()) throw std::runtime_error("Xvfb did not start");
    display_ = ":" + number;
}

Xvfb::~Xvfb() = default;

std::string x_tool(const std::string& display, const std::vector<std::string>& argv, int* exit_status) {
    return run_capture(argv, std::chrono::seconds(10), {{"DISPLAY", display}}, exit_status);
}

}  // namespace fltest

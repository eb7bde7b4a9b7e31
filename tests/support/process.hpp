#pragma once
// Child processes for tests: start, wait with a deadline, kill. Output goes to
// files so a test can read it after the fact.
#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace fltest {

struct ProcessOptions {
    std::vector<std::string> argv;
    // Variables to set (value) or remove (nullopt) on top of this environment.
    std::map<std::string, std::optional<std::string>> env;
    std::string stdout_path = "/dev/null";
    std::string stderr_path = "/dev/null";
    // Extra file descriptor of the child to connect to a pipe (-1: none);
    // the parent's end is in Process::pipe_fd().
    int pipe_child_fd = -1;
};

class Process {
public:
    explicit Process(const ProcessOptions& options);
    ~Process();  // kills and reaps the child if it still runs
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t pid() const { return pid_; }
    int pipe_fd() const { return pipe_fd_; }
    bool running();
    // Exit status (or 128 + signal), or nullopt when the deadline passed first.
    std::optional<int> wait_for(std::chrono::milliseconds timeout);
    void signal(int sig);
    void kill_and_wait();

private:
    pid_t pid_ = -1;
    int pipe_fd_ = -1;
    std::optional<int> status_;
};

// Runs a command to its end (at most `timeout`) and returns its standard output.
std::string run_capture(const std::vector<std::string>& argv, std::chrono::milliseconds timeout = std::chrono::seconds(20),
                        const std::map<std::string, std::optional<std::string>>& env = {}, int* exit_status = nullptr);

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& text);

// Polls `condition` every 20 ms until it holds or the timeout passes.
template <typename F>
bool eventually(F condition, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        struct timespec ts{0, 20'000'000};
        nanosleep(&ts, nullptr);
    }
    return condition();
}

}  // namespace fltest

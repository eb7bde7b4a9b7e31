/*
 * Starts a child process with its own environment and redirected output, and makes sure that it is
 * reaped. The exit status is collected once and kept in status_, which running(), wait_for(),
 * signal() and kill_and_wait() consult before they touch the pid. run_capture() builds on this to
 * run one command to its end and return its output.
 */
#include "support/process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace fltest {
namespace {

// Follows the shell's convention: a child ended by SIGKILL, signal 9, yields 137.
int decode(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

}  // namespace

Process::Process(const ProcessOptions& options) {
    int fds[2] = {-1, -1};
    if (options.pipe_child_fd >= 0 && pipe(fds) != 0) throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        // Puts the child in a process group of its own, so that kill_and_wait() can also reach
        // processes it has started without hitting the test itself.
        setpgid(0, 0);
        for (const auto& [name, value] : options.env) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
        const int out = open(options.stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(options.stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out >= 0) dup2(out, 1);
        if (err >= 0) dup2(err, 2);
        const int in = open("/dev/null", O_RDONLY);
        if (in >= 0) dup2(in, 0);
        if (options.pipe_child_fd >= 0) {
            close(fds[0]);
            dup2(fds[1], options.pipe_child_fd);
        }
        std::vector<char*> argv;
        for (const auto& a : options.argv) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        // Reached when execvp fails. _exit skips the exit handlers and stream buffers copied from
        // the test process.
        _exit(127);
    }
    if (options.pipe_child_fd >= 0) {
        // While the parent held a write end, reading the pipe would never report end of file after
        // the child had exited.
        close(fds[1]);
        pipe_fd_ = fds[0];
    }
}

Process::~Process() {
    kill_and_wait();
    if (pipe_fd_ >= 0) close(pipe_fd_);
}

bool Process::running() {
    if (status_) return false;
    int status = 0;
    const pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
        // waitpid has now reaped the child and a second call would fail, so the result must be
        // stored here.
        status_ = decode(status);
        return false;
    }
    return r == 0;
}

std::optional<int> Process::wait_for(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (running()) {
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return status_;
}

void Process::signal(int sig) {
    // A reaped pid may be given to another process, so nothing is sent once the status is known.
    if (!status_ && pid_ > 0) ::kill(pid_, sig);
}

void Process::kill_and_wait() {
    if (pid_ <= 0 || status_) return;
    if (running()) {
        ::kill(-pid_, SIGKILL);  // the whole process group
        ::kill(pid_, SIGKILL);
    }
    int status = 0;
    // The running() call above may already have reaped the child, in which case there is nothing
    // left to wait for.
    if (!status_ && waitpid(pid_, &status, 0) == pid_) status_ = decode(status);
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void write_file(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

std::string run_capture(const std::vector<std::string>& argv, std::chrono::milliseconds timeout,
                        const std::map<std::string, std::optional<std::string>>& env, int* exit_status) {
    char path[] = "/tmp/fltest-out-XXXXXX";
    const int fd = mkstemp(path);
    if (fd >= 0) close(fd);
    std::optional<int> status;
    {
        // The inner scope ends the process before its output is read; a command that timed out is
        // killed here and reported as -1.
        Process p({.argv = argv, .env = env, .stdout_path = path});
        status = p.wait_for(timeout);
    }
    if (exit_status) *exit_status = status.value_or(-1);
    std::string out = read_file(path);
    unlink(path);
    return out;
}

}  // namespace fltest

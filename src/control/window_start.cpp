/*
 * Ensures one window per data directory, from both sides of the exec. The launcher claims the
 * lock, finds the window program and replaces itself by it, passing the lock's descriptor number
 * as an argument. The window program then adopts that descriptor, or makes the same claim itself
 * when started alone. A process that finds the lock held elsewhere tries to raise the other copy's
 * window and ends.
 */
#include "control/window_start.hpp"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <thread>

#include "control/bus_client.hpp"
#include "platform/app_bus.hpp"
#include "store/data_dir.hpp"

#ifndef FERNLARK_WINDOW_PROGRAM_FROM_BINDIR
// Relative to the directory of the running executable: from /usr/bin it leads to
// /usr/libexec/fernlark/fernlark-gui. A build can define another path.
#define FERNLARK_WINDOW_PROGRAM_FROM_BINDIR "../libexec/fernlark/fernlark-gui"
#endif

namespace fernlark {
namespace {

constexpr const char* kWindowProgramName = "fernlark-gui";
// A copy that holds the lock but has no bus name yet is starting (or running
// without a session bus): wait this long for its name.
constexpr auto kWaitForStartingCopy = std::chrono::seconds(2);
constexpr auto kPollInterval = std::chrono::milliseconds(10);

bool sample_mode() { return std::getenv("FERNLARK_DEMO") != nullptr; }

}  // namespace

std::optional<int> claim_or_hand_over(const DataDirectory& directory, InstanceLock& lock) {
    InstanceLock::Outcome outcome;
    lock = InstanceLock::acquire(directory.path, outcome);
    // Only HeldElsewhere stops a start; with any other outcome the window opens, even if no lock
    // could be taken.
    if (outcome != InstanceLock::Outcome::HeldElsewhere) return std::nullopt;

    std::string bus_error;
    std::unique_ptr<BusClient> client = BusClient::connect(bus_error);
    const std::string name = directory_bus_name(directory.path);
    const auto deadline = std::chrono::steady_clock::now() + kWaitForStartingCopy;
    // Without a session bus there is nobody to ask, so the wait is skipped and the message follows
    // at once.
    while (client) {
        // A false result from activate counts as success. If the name has an owner but the call
        // fails, the loop tries again until the deadline.
        if (client->has_owner(name) && !client->activate(name)) return 0;
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(kPollInterval);
        // The other copy may have ended meanwhile.
        lock = InstanceLock::acquire(directory.path, outcome);
        // The lock came free during the wait, so this process takes over the start instead of
        // reporting a copy that is gone.
        if (outcome != InstanceLock::Outcome::HeldElsewhere) return std::nullopt;
    }
    std::cerr << "Fernlark: already running for " << directory.path.string() << '\n';
    return 0;
}

std::optional<std::filesystem::path> find_window_program() {
    std::error_code ec;
    // On Linux this link names the executable itself, so the search does not depend on argv[0],
    // PATH or the working directory.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::nullopt;
    const std::filesystem::path dir = self.parent_path();
    for (const std::filesystem::path& candidate : {dir / FERNLARK_WINDOW_PROGRAM_FROM_BINDIR, dir / kWindowProgramName}) {
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.lexically_normal();
    }
    return std::nullopt;
}

std::string exec_window_program(const std::filesystem::path& program, InstanceLock& lock) {
    std::vector<std::string> args{program.string()};
    // The option is added only when the descriptor will survive the exec; otherwise the window
    // program gets no number and makes its own claim.
    if (lock.held() && lock.set_inherited_by_exec(true)) {
        args.emplace_back("--lock-fd");
        args.emplace_back(std::to_string(lock.fd()));
    }
    std::vector<char*> argv;
    // The pointers refer to the strings in `args`, which must not change from here until execv.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    // Taken before the next call, which could overwrite errno.
    const std::string error = std::strerror(errno);
    lock.set_inherited_by_exec(false);
    return error;
}

WindowClaim claim_for_window_program(const std::vector<std::string>& args) {
    WindowClaim claim;
    std::optional<int> fd;
    for (std::size_t i = 0; i < args.size(); ++i) {
        int value = -1;
        // When --lock-fd is the last argument this is empty, from_chars fails, and the program
        // ends with the usage line and status 2.
        const std::string& next = i + 1 < args.size() ? args[i + 1] : std::string();
        if (args[i] == "--lock-fd" &&
            std::from_chars(next.data(), next.data() + next.size(), value).ec == std::errc() && value >= 0) {
            fd = value;
            ++i;
        } else {
            std::cerr << "Usage: " << kWindowProgramName << " [--lock-fd N] (started by fernlark)\n";
            claim.exit_status = 2;
            return claim;
        }
    }
    const DataDirectory directory = data_directory_from_environment();
    claim.data_directory = directory.path.string();
    // Sample mode never writes: it needs no lock, and it must not answer for
    // the real copy of the directory.
    if (sample_mode()) {
        if (fd) ::close(*fd);
        return claim;
    }
    if (fd) claim.lock = InstanceLock::adopt(*fd, directory.path);
    // Covers both a start without --lock-fd and a descriptor that could not be adopted.
    if (!claim.lock.held()) {
        if (fd) ::close(*fd);
        create_data_directory(directory.path);
        claim.exit_status = claim_or_hand_over(directory, claim.lock);
        if (claim.exit_status) return claim;
    }
    // Filled only when the real window is going to open; sample mode and the early exits leave the
    // list empty.
    claim.bus_names = bus_names_for(directory);
    return claim;
}

}  // namespace fernlark

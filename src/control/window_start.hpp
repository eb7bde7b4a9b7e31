#pragma once
// Starting the window: one copy per data directory. The small `fernlark`
// program takes the directory's lock and replaces itself (same process, lock
// kept) by the window program, which alone loads SDL and OpenGL; when another
// copy holds the lock, that copy's window comes to the front instead.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "control/data_directory.hpp"
#include "platform/instance_lock.hpp"

namespace fernlark {

// Takes the lock of `directory` for this process. When another copy holds
// it, asks that copy to bring its window to the front and returns the exit
// status for this one (0; with the line "Fernlark: already running for DIR"
// when the copy cannot be reached). nullopt: this process goes on to open
// the window, holding `lock` when the directory could be locked at all.
std::optional<int> claim_or_hand_over(const DataDirectory& directory, InstanceLock& lock);

// The window program: under <prefix>/libexec/fernlark beside an installed
// `fernlark`, or beside this program in the build tree.
std::optional<std::filesystem::path> find_window_program();

// Replaces this process by the window program, handing `lock` over through
// --lock-fd. Returns only on failure, with the reason.
std::string exec_window_program(const std::filesystem::path& program, InstanceLock& lock);

// The window program's side: the lock handed over on its command line
// (--lock-fd N), or, started on its own, the same claim as above. Returns
// the exit status when this process must end here.
struct WindowClaim {
    std::optional<int> exit_status;
    InstanceLock lock;
    std::vector<std::string> bus_names;  // none in sample mode
    std::string data_directory;
};
WindowClaim claim_for_window_program(const std::vector<std::string>& args);

}  // namespace fernlark

#pragma once
// Detached worker threads with a name the system can show (top, gdb).
#include <functional>
#include <optional>
#include <string>

namespace fernlark {

// Starts `body` on a new detached thread called `name` (at most 15 bytes on
// Linux). Returns the system's error text when the thread cannot be created.
std::optional<std::string> start_named_thread(const std::string& name, std::function<void()> body);

}  // namespace fernlark

#pragma once
// The timer state a running program stored in its data directory, read with
// the program's own reader.
#include <filesystem>
#include <optional>
#include <string>

#include "store/formats.hpp"
#include "support/process.hpp"

namespace fltest {

// The state in DATA/timer.json, or nullopt while there is no readable file.
inline std::optional<fernlark::TimerState> stored_timer(const std::filesystem::path& data) {
    const std::filesystem::path file = data / "timer.json";
    if (!std::filesystem::exists(file)) return std::nullopt;
    auto parsed = fernlark::parse_timer(read_file(file.string()));
    if (!parsed) return std::nullopt;
    return parsed.value();
}

// "idle", "running" or "paused" as stored, or "" while there is no readable file.
inline std::string stored_status(const std::filesystem::path& data) {
    const auto state = stored_timer(data);
    if (!state) return "";
    if (fernlark::is_running(*state)) return "running";
    if (fernlark::is_paused(*state)) return "paused";
    return "idle";
}

}  // namespace fltest

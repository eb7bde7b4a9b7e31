#pragma once
// What `--status` reports: read from the running copy over the bus, or
// computed from the stored files exactly as the window would show them.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "common/instant.hpp"
#include "model/settings.hpp"
#include "model/timer_state.hpp"

namespace fernlark {

struct TimerReport {
    std::string status_line = "Fernlark";  // the window title's status text ("Fernlark" when idle)
    Phase phase = Phase::Focus;
    std::string state = "idle";             // "idle", "running" or "paused"
    std::uint32_t cycle = 1;
    std::uint64_t remaining_seconds = 0;    // whole seconds, as the window shows them
    std::optional<Instant> end;             // while running
    Language language = Language::English; // for the idle text
};

// The settings and the timer of `directory`, with the phases that ended
// meanwhile completed as the next start would complete them. Reads only:
// nothing is written. A file that does not parse is reported on `errors`.
TimerReport report_from_files(const std::filesystem::path& directory, Instant now, double seconds_per_minute,
                              std::string_view preferred_language, std::ostream& errors);
// The display language of `directory`'s settings (read only).
Language language_from_files(const std::filesystem::path& directory, std::string_view preferred_language);

// One line: "Idle", or the status line ("Focus Time · 12:34").
std::string status_text(const TimerReport& report);
// One JSON object on one line: text, phase, state, remaining_seconds, cycle, end.
std::string status_json(const TimerReport& report);

}  // namespace fernlark

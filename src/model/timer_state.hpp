#pragma once
// The state of the timer: which phase of the work-then-rest cycle it is in and
// where that phase stands. This is what survives a restart.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "common/instant.hpp"

namespace fernlark {

// A long break is not a phase of its own: it is a break whose cycle_index is 4.
enum class Phase { Focus, Break };

struct Idle {
    bool operator==(const Idle&) const = default;
};
struct Running {
    Instant end;  // the phase ends when the wall clock reaches this instant
    bool operator==(const Running&) const = default;
};
struct Paused {
    double remaining_seconds = 0.0;  // whole milliseconds / 1000
    bool operator==(const Paused&) const = default;
};
using Status = std::variant<Idle, Running, Paused>;

struct TimerState {
    Phase phase = Phase::Focus;
    std::uint32_t cycle_index = 1;  // 1..4 expected; others are kept as read
    Status status = Idle{};
    bool is_extension = false;               // a 5-minute "Extra Focus"
    std::optional<std::string> intention;    // never an empty text when set by the program
    std::optional<std::uint32_t> focus_minutes;  // only ever read from a stored file

    bool operator==(const TimerState&) const = default;
};

inline bool is_running(const TimerState& s) { return std::holds_alternative<Running>(s.status); }
inline bool is_paused(const TimerState& s) { return std::holds_alternative<Paused>(s.status); }
inline bool is_idle(const TimerState& s) { return std::holds_alternative<Idle>(s.status); }

// True for a break with cycle_index 4.
inline bool is_long_break(const TimerState& s) { return s.phase == Phase::Break && s.cycle_index == 4; }

}  // namespace fernlark

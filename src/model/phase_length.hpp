#pragma once
#include <cstdint>

#include "model/settings.hpp"
#include "model/timer_state.hpp"

namespace fernlark {

// Minutes of the current phase: long or short break by cycle_index; focus is
// 5 for an extension, else the state's focus_minutes, else the settings'.
std::uint32_t phase_minutes(const TimerState& state, const TimerSettings& settings);

// phase_minutes × seconds_per_minute.
double phase_seconds(const TimerState& state, const TimerSettings& settings);

}  // namespace fernlark

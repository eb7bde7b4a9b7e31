#pragma once
// The exact text of the three stored files, and the strict rules by which
// they are read back. Pure functions: no files are touched here.
#include <string>
#include <string_view>

#include "model/session.hpp"
#include "model/settings.hpp"
#include "model/timer_state.hpp"
#include "store/parse_result.hpp"
#include "store/rfc3339.hpp"

namespace fernlark {

std::string settings_to_json(const TimerSettings& settings);
std::string timer_to_json(const TimerState& state);
std::string sessions_to_json(const SessionHistory& history);

// The settings exactly as stored: not limited, and with the default time
// scale (seconds_per_minute is never stored; the caller fills it in).
ParseResult<TimerSettings> parse_settings(std::string_view text);
ParseResult<TimerState> parse_timer(std::string_view text);
ParseResult<SessionHistory> parse_sessions(std::string_view text);

// The stored names of the enumerations.
std::string_view phase_name(Phase phase);
std::string_view language_name(Language language);

}  // namespace fernlark

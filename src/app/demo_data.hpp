#pragma once
// Sample data: a realistic five-week history and a running focus session, so
// the program can show itself without a real history.
#include <chrono>
#include <functional>
#include <optional>

#include "common/instant.hpp"
#include "model/session.hpp"
#include "model/timer_state.hpp"
#include "stats/local_date_time.hpp"

namespace fernlark {

struct SampleData {
    SessionHistory sessions;
    TimerState state;
};

// Local date and time of day → UTC, nullopt where that local time does not
// exist or is ambiguous (a daylight-saving change).
using FromLocal = std::function<std::optional<Instant>(std::chrono::year_month_day, std::chrono::nanoseconds)>;

SampleData make_sample_data(Instant now, const ToLocal& to_local, const FromLocal& from_local);

}  // namespace fernlark

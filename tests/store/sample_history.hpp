#pragma once
// A deterministic history for tests that need many sessions: record i is the
// same in every process, so a reader can tell a complete history from a torn one.
#include <chrono>
#include <string>

#include "model/session.hpp"

namespace fernlark::testing_samples {

inline SessionRecord sample_session(std::size_t i) {
    using namespace std::chrono;
    const Instant start{sys_days{year{2026} / January / 1}};
    const nanoseconds fractions[] = {0ns, 250ms, 1234567ns, 1us};
    SessionRecord record;
    record.completed_at = start + seconds(1500 * static_cast<long long>(i)) + fractions[i % 4];
    record.duration_seconds = static_cast<std::uint32_t>(1500 + i % 300);
    if (i % 3 != 0) record.intention = "Sessie " + std::to_string(i) + " — ü \"q\"\n";
    return record;
}

inline SessionHistory sample_history(std::size_t count) {
    SessionHistory history;
    history.reserve(count);
    for (std::size_t i = 0; i < count; ++i) history.push_back(sample_session(i));
    return history;
}

}  // namespace fernlark::testing_samples

/*
 * The event helpers narrow one vector of mixed events to a single kind and keep its order. Taking
 * events empties the engine's queue, so a test that wants several views takes once and passes the
 * same vector to each helper. The state helpers read the time held by a running or paused status
 * and fail the test on another status. The fixture's clock is a plain member that tests assign to.
 */
#pragma once
// A fake clock the test moves by hand, an engine that reads it, and helpers
// that pick events of one kind out of the queue.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "engine/engine.hpp"

namespace fltest {

using namespace std::chrono_literals;
using fernlark::Instant;

// A fixed Monday in UTC; the engine never looks at the calendar.
inline Instant at(int hours, int minutes = 0, int seconds = 0, int millis = 0) {
    using namespace std::chrono;
    // The parts are simply added up, so at(10, 0, 90) is 10:01:30.
    return Instant{sys_days{2024y / March / 4d}} + hours * 1h + minutes * 1min + seconds * 1s + millis * 1ms;
}

// Matches are copied out, so the result stays valid when the argument is a temporary, as in
// records(engine.take_events()).
template <typename T>
std::vector<T> events_of(const std::vector<fernlark::EngineEvent>& events) {
    std::vector<T> out;
    for (const auto& e : events) {
        if (const auto* v = std::get_if<T>(&e)) out.push_back(*v);
    }
    return out;
}

inline std::vector<fernlark::TransitionFlags> phase_ends(const std::vector<fernlark::EngineEvent>& events) {
    std::vector<fernlark::TransitionFlags> out;
    for (const auto& e : events_of<fernlark::PhaseEnded>(events)) out.push_back(e.flags);
    return out;
}

inline std::vector<fernlark::SessionRecord> records(const std::vector<fernlark::EngineEvent>& events) {
    std::vector<fernlark::SessionRecord> out;
    for (const auto& e : events_of<fernlark::SessionCompleted>(events)) out.push_back(e.record);
    return out;
}

inline std::size_t state_changes(const std::vector<fernlark::EngineEvent>& events) {
    return events_of<fernlark::StateChanged>(events).size();
}

inline Instant end_of(const fernlark::TimerState& state) {
    const auto* running = std::get_if<fernlark::Running>(&state.status);
    // An ASSERT cannot be used in a function that returns a value, so the failure is recorded and
    // a default instant returned instead of dereferencing null.
    EXPECT_NE(running, nullptr) << "the phase is not running";
    return running ? running->end : Instant{};
}

inline double paused_seconds(const fernlark::TimerState& state) {
    const auto* paused = std::get_if<fernlark::Paused>(&state.status);
    EXPECT_NE(paused, nullptr) << "the phase is not paused";
    // No valid remaining time is negative, so -1.0 cannot pass for a real one.
    return paused ? paused->remaining_seconds : -1.0;
}

class EngineTest : public ::testing::Test {
protected:
    Instant now = at(10);

    fernlark::Engine make(fernlark::TimerSettings settings = {}, fernlark::TimerState state = {}) {
        // The clock captures the fixture, not a copy of the time: assigning to now is seen at the
        // engine's next reading, and the engine must not outlive the fixture.
        return fernlark::Engine(std::move(settings), std::move(state), [this] { return now; });
    }

    static fernlark::TimerSettings auto_starts(bool on_break, bool on_focus) {
        fernlark::TimerSettings s;
        s.auto_start_break = on_break;
        s.auto_start_focus = on_focus;
        return s;
    }

    static fernlark::TimerState running_until(Instant end, fernlark::Phase phase = fernlark::Phase::Focus,
                                              std::uint32_t cycle_index = 1) {
        fernlark::TimerState s;
        s.phase = phase;
        s.cycle_index = cycle_index;
        s.status = fernlark::Running{end};
        return s;
    }
};

}  // namespace fltest

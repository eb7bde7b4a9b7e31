#pragma once
// The notification schedule: the coming phase ends of a running timer, each
// with the texts and the chime of its desktop notification.
#include <string>
#include <vector>

#include "common/instant.hpp"
#include "model/chime.hpp"
#include "model/settings.hpp"
#include "model/timer_state.hpp"

namespace fernlark {

struct ScheduledNotice {
    std::string title;
    std::string body;
    Instant due;      // the scheduled end of a phase
    ChimeKind chime;  // FocusDone, BreakDone or CycleDone

    bool operator==(const ScheduledNotice&) const = default;
};

inline constexpr std::size_t kMaxScheduledNotices = 8;

// The notices for the running phase and for the chain of phases that will
// start by themselves after it, at most 8. Empty when notifications are off
// or the timer is not running. `language` is the resolved display language.
std::vector<ScheduledNotice> build_schedule(const TimerSettings& settings, const TimerState& state, Language language);

}  // namespace fernlark

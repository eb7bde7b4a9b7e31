#pragma once
// When the next frame is due. A frame is drawn when something shown can
// change (the digits, the arc's end, the title and tray tooltip, a notice,
// the day's figures) or something is due (a phase end): the loop sleeps
// until the first such instant, or until the next event when there is none.
#include <optional>

#include "common/instant.hpp"
#include "model/settings.hpp"
#include "model/timer_state.hpp"

namespace fernlark {

// What changes with the clock alone, as of `now`.
struct TimedContent {
    Instant now;
    const TimerState& state;
    const TimerSettings& settings;
    std::optional<Instant> undo_deadline;  // while the undo notice shows
    bool extension_on_offer = false;
    float dial_radius = 0.0f;               // the ring drawn last frame; 0: none
    std::optional<Instant> next_local_midnight;  // the day's figures roll over
};

// The first instant after `now` at which what is shown or due changes:
// - running, minutes and seconds shown: the next second boundary of the
//   countdown (the digits, the arc's end, the title and tooltip change
//   together), the last being the phase end;
// - running in whole minutes: the next minute boundary, or the instant the
//   arc's end moves a whole pixel along the ring, whichever comes first;
// - the undo deadline, the end of the extension offer, local midnight.
// nullopt when nothing changes until an event comes.
std::optional<Instant> next_timed_change(const TimedContent& content);

// The first instant after `now` at which the countdown to `end`, shown in
// steps of `step_seconds` rounded up (as the digits round up), shows one step
// less. Remaining times are whole milliseconds (remaining_seconds).
Instant next_step_boundary(Instant end, Instant now, double step_seconds);

// The next local midnight after `now` (the start of tomorrow by the local
// zone; when that reading is skipped or repeated by a change of offset, 24 h
// after the start of today's reading).
Instant next_local_midnight(Instant now);

}  // namespace fernlark

#include "app/frame_schedule.hpp"

#include <algorithm>
#include <cmath>

#include "model/phase_length.hpp"
#include "stats/local_time.hpp"
#include "text/format.hpp"
#include "ui/timer_layout.hpp"

namespace fernlark {
namespace {

using std::chrono::milliseconds;

// A candidate that is not after `now` (a rounding of the engine's own
// comparison) is taken a millisecond later: the frame then sees it.
Instant after(Instant now, Instant at) { return std::max(at, now + milliseconds(1)); }

void earliest(std::optional<Instant>& best, Instant candidate) {
    if (!best || candidate < *best) best = candidate;
}

}  // namespace

Instant next_step_boundary(Instant end, Instant now, double step_seconds) {
    const double remaining = remaining_seconds(end, now);
    if (!(remaining > 0.0)) return after(now, end);
    const double step = step_seconds > 0.0 ? step_seconds : 1.0;
    const double shown = std::ceil(remaining / step - 1e-9);  // steps shown now
    // One step less is shown once the whole milliseconds left are at most
    // (shown − 1) steps: from 1 ns after (that + 1 ms) before the end.
    const double next_ms = std::floor((shown - 1.0) * step * 1000.0 + 1e-6);
    if (!(next_ms >= 0.0)) return after(now, end);
    if (next_ms > 9.0e15) return after(now, now + std::chrono::hours(24 * 365));  // beyond any real wait
    const Instant at = end - milliseconds(static_cast<std::int64_t>(next_ms) + 1) + std::chrono::nanoseconds(1);
    return after(now, at);
}

std::optional<Instant> next_timed_change(const TimedContent& c) {
    std::optional<Instant> best;
    if (const auto* running = std::get_if<Running>(&c.state.status)) {
        const double phase = phase_seconds(c.state, c.settings);
        if (counts_whole_minutes(c.state, c.settings)) {
            earliest(best, next_step_boundary(running->end, c.now, 60.0));
            if (c.dial_radius > 0.0f) {
                earliest(best, next_step_boundary(running->end, c.now, dial_step_seconds(true, phase, c.dial_radius)));
            }
        } else {
            earliest(best, next_step_boundary(running->end, c.now, 1.0));
        }
        earliest(best, after(c.now, running->end));
        if (c.extension_on_offer) {
            // The offer holds while more than (break length − 60 s) remain.
            const double left = remaining_seconds(running->end, c.now) - (phase - 60.0);
            earliest(best, after(c.now, add_seconds(c.now, left)));
        }
    }
    if (c.undo_deadline) earliest(best, after(c.now, *c.undo_deadline));
    if (c.next_local_midnight) earliest(best, after(c.now, *c.next_local_midnight));
    return best;
}

Instant next_local_midnight(Instant now) {
    using namespace std::chrono;
    const LocalDateTime local = to_local(now);
    const year_month_day tomorrow{sys_days{local.date} + days{1}};
    if (auto at = from_local(tomorrow, nanoseconds{0}); at && *at > now) return *at;
    return now + (hours{24} - local.time_of_day);
}

}  // namespace fernlark

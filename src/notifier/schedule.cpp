/*
 * Plays the timer forward on copies of its state, from the running phase's end, and lists one
 * notice per phase end until a phase would not start by itself.
 */
#include "notifier/schedule.hpp"

#include "engine/engine.hpp"
#include "text/texts.hpp"

namespace fernlark {

std::vector<ScheduledNotice> build_schedule(const TimerSettings& settings, const TimerState& state, Language language) {
    std::vector<ScheduledNotice> notices;
    if (!settings.notifications_enabled || !is_running(state)) return notices;

    TimerState current = state;
    Instant due = std::get<Running>(current.status).end;
    while (true) {
        // Counting from the scheduled end, not the clock, chains each due instant to the previous
        // one.
        TimerState next = next_state(current, due, settings);
        if (current.phase == Phase::Focus) {
            const bool long_break = is_long_break(next);
            notices.push_back({texts::kFocusComplete(language),
                               long_break ? texts::kCycleComplete(language) : texts::kTimeForBreak(language), due,
                               long_break ? ChimeKind::CycleDone : ChimeKind::FocusDone});
        } else {
            notices.push_back({texts::kBreakComplete(language), texts::kReadyToFocus(language), due, ChimeKind::BreakDone});
        }
        // With both auto-starts on the chain has no end, so the cap stops it; with both off, one
        // notice results.
        if (!is_running(next) || notices.size() >= kMaxScheduledNotices) break;
        due = std::get<Running>(next.status).end;
        current = std::move(next);
    }
    return notices;
}

}  // namespace fernlark

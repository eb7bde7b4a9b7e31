/*
 * Turns the timer's state and the column's width into the texts, points and widths that the timer
 * page draws, keeping nothing between calls. The dial's arc comes from a chain of calls:
 * dial_step_seconds picks a step, stepped_remaining rounds the remaining time up to it,
 * ring_fraction makes that a share of the phase, and ring_arc_points turns a share into vertices.
 * The label functions test the timer's status before its phase and session, so the order of their
 * tests decides which text wins.
 */
#include "ui/timer_layout.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "text/format.hpp"
#include "text/text.hpp"
#include "text/texts.hpp"

namespace fernlark {

const char* timer_title(const TimerState& state, Language language) { return phase_label(state, language); }

// end_hh_mm is read only while the timer runs, so callers may pass an empty text in the other
// states.
std::string timer_subtitle(const TimerState& state, Language language, std::string_view end_hh_mm) {
    std::string line = fill(texts::kSessionOf(language), {std::to_string(state.cycle_index), "4"});
    if (is_running(state)) {
        line += " \u00B7 ";
        line += fill(texts::kEndsAt(language), {end_hh_mm});
    }
    return line;
}

const char* primary_label(const TimerState& state, Language language) {
    if (is_running(state)) return texts::kPause(language);
    if (is_paused(state)) return texts::kResume(language);
    // Running and paused are ruled out by now, so a paused break says Resume and only a waiting
    // one gets a start label. The break of session 4 is the long one.
    if (state.phase == Phase::Break) {
        return state.cycle_index == 4 ? texts::kStartLongBreak(language) : texts::kStartBreak(language);
    }
    if (state.cycle_index == 1 && !state.is_extension) return texts::kStart(language);
    return texts::kStartFocus(language);
}

bool reset_enabled(const TimerState& state) {
    return !(is_idle(state) && state.phase == Phase::Focus && state.cycle_index == 1 && !state.is_extension);
}

DialText dial_text(const TimerState& state, const TimerSettings& settings, double remaining_seconds, Language language) {
    if (counts_whole_minutes(state, settings)) {
        // Minutes round up: 61 s left reads as 2 minutes and is spoken as 120 s. The 32-bit limit
        // keeps minutes * 60 from overflowing.
        const std::uint64_t minutes = std::min<std::uint64_t>(ceil_seconds(remaining_seconds / 60.0),
                                                              std::numeric_limits<std::uint32_t>::max());
        return {fill(texts::kMinutes(language), {std::to_string(minutes)}), false, minutes * 60};
    }
    const std::uint64_t seconds = ceil_seconds(remaining_seconds);
    return {format_clock(seconds), true, seconds};
}

std::string time_announcement(const TimerState& state, double remaining_seconds) {
    // While running, 119 s and 61 s both give 2, so the key holds still for a whole minute.
    const std::uint64_t left = is_running(state) ? ceil_seconds(remaining_seconds / 60.0) : ceil_seconds(remaining_seconds);
    return fill("{} {} {} {} {}", {state.phase == Phase::Focus ? "focus" : "break", std::to_string(state.cycle_index),
                                   state.is_extension ? "extension" : "-", std::to_string(state.status.index()),
                                   std::to_string(left)});
}

std::string day_summary(Language language, std::uint32_t sessions, std::uint32_t minutes) {
    if (sessions == 0) return format_sessions(language, 0);
    return format_sessions(language, sessions) + " \u00B7 " + fill(texts::kFocused(language), {format_minutes(language, minutes)});
}

std::string week_count(Language language, std::uint32_t sessions, std::uint32_t goal) {
    return format_sessions_of_goal(language, sessions, goal);
}

double week_fraction(std::uint32_t sessions, std::uint32_t goal) {
    // Can exceed 1: 6 sessions against a goal of 4 give 1.5, which the progress bar limits to a
    // full bar.
    return static_cast<double>(sessions) / static_cast<double>(goal == 0 ? 1 : goal);
}

float round_to_32nd(float px) { return std::round(px * 32.0f) / 32.0f; }

float ring_diameter(float column_width) { return std::clamp(column_width - 40.0f, 220.0f, 300.0f); }

int dial_text_px(float diameter) { return static_cast<int>(std::lround(0.2 * diameter)); }

float ring_fraction(double remaining_seconds, double phase_seconds) {
    // Written as a negated comparison so that NaN also ends here, not in the division.
    if (!(phase_seconds > 0.0)) return 0.0f;
    const double f = std::min(remaining_seconds / phase_seconds, 1.0);
    return static_cast<float>(std::max(f, 0.0));
}

namespace {

ImVec2 on_circle(ImVec2 c, float r, double angle) {
    return ImVec2(c.x + r * static_cast<float>(std::cos(angle)), c.y + r * static_cast<float>(std::sin(angle)));
}

}  // namespace

std::size_t ring_track_points(ImVec2 centre, float radius, RingPoints& out) {
    constexpr double tau = 2.0 * std::numbers::pi;
    for (int k = 0; k <= kRingSegments; ++k) {
        out[k] = on_circle(centre, radius, k / static_cast<double>(kRingSegments) * tau - std::numbers::pi / 2.0);
    }
    // Copied, because the sine and cosine of a full turn can differ from those of the start by a
    // rounding error.
    out[kRingSegments] = out[0];
    return kRingSegments + 1;
}

std::size_t ring_arc_points(ImVec2 centre, float radius, float f, RingPoints& out) {
    if (!(f > 0.0f)) return 0;
    const double segments = kRingSegments * static_cast<double>(std::min(f, 1.0f));
    // An end within a sliver of a vertex ends there: a segment of almost no
    // length would bend the stroke's last join.
    constexpr double kSliver = 1.0 / 64.0;
    // A fraction of 0.5 is 60 segments, so vertices 0 to 60 make the arc. 0.504 is 60.48 segments
    // and gets one more point between vertices 60 and 61. The count never passes 121, the size of
    // the array, because an extra end point needs whole to be below 120.
    int whole = static_cast<int>(std::floor(segments));
    const bool on_vertex = segments - whole < kSliver;
    if (!on_vertex && whole + 1 - segments < kSliver) ++whole;
    const bool ends_between = !on_vertex && whole < segments;
    constexpr double tau = 2.0 * std::numbers::pi;
    std::size_t count = 0;
    for (int k = 0; k <= whole; ++k) {
        out[count++] = on_circle(centre, radius, k / static_cast<double>(kRingSegments) * tau - std::numbers::pi / 2.0);
    }
    // A tiny arc counts as ending on vertex 0 and would be a single point. Its true end is added
    // so that there is a line to draw.
    if (ends_between || count == 1) {
        out[count++] = on_circle(centre, radius, segments / kRingSegments * tau - std::numbers::pi / 2.0);
    }
    return count;
}

double dial_step_seconds(bool whole_minutes, double phase_seconds, float radius) {
    if (!whole_minutes || !(radius > 0.0f) || !(phase_seconds > 0.0)) return 1.0;
    // The phase divided by the circumference in pixels: 1500 s on a radius of 140 px is 1500 /
    // 879.6, about 1.7 s a pixel.
    return phase_seconds / (2.0 * std::numbers::pi * radius);
}

double stepped_remaining(double remaining_seconds, double step_seconds) {
    if (!(remaining_seconds > 0.0)) return 0.0;
    if (!(step_seconds > 0.0)) return remaining_seconds;
    // Remaining times are whole milliseconds: a quotient a rounding error
    // above a whole number of steps is that number.
    const double steps = remaining_seconds / step_seconds;
    // The result can pass the phase by less than one step, as with 880 steps for 879.6 pixels;
    // ring_fraction limits that to a full ring.
    return std::ceil(steps - 1e-9) * step_seconds;
}

CellLayout tabular_cells(std::string_view text, float digit_advance, const std::function<float(char)>& advance) {
    CellLayout cells;
    float x = 0.0f;
    for (char ch : text) {
        // Characters beyond the 32 cells are dropped, and total then covers only the placed ones.
        if (cells.count == cells.left.size()) break;
        const float w = (ch >= '0' && ch <= '9') ? digit_advance : advance(ch);
        cells.left[cells.count] = x;
        cells.width[cells.count] = w;
        ++cells.count;
        x += w;
    }
    cells.total = x;
    return cells;
}

ControlRow control_row(float column_width, float reset_width, float skip_width, float primary_label_width) {
    constexpr float kGroup = 76.0f + 12.0f + 196.0f + 12.0f + 76.0f;
    constexpr float kBetween = 8.0f + 12.0f;
    ControlRow row;
    // The gap assumes 12 px between buttons while the row uses 20. With 76 px side buttons the
    // full primary button therefore fits from a column of 404 px: a gap of 16 plus 388.
    row.gap = round_to_32nd(std::max(0.0f, (column_width - kGroup) / 2.0f));
    const float needed = row.gap + reset_width + kBetween + row.primary_width + kBetween + skip_width;
    if (needed > column_width) {
        const float room = column_width - row.gap - reset_width - skip_width - 2.0f * kBetween;
        // At 380 px the gap is 4 and the room 380 - 4 - 152 - 40 = 184 px. The label with 8 px to
        // spare is the lower limit, even if the row then outgrows the column.
        row.primary_width = std::max(primary_label_width + 8.0f, std::floor(room));
    }
    return row;
}

DotState cycle_dot(std::uint32_t cycle_index, Phase phase, std::uint32_t k) {
    // A break belongs to the session before it: in the break of session 2, dots 1 and 2 are done
    // and none is current.
    if (cycle_index > k || (cycle_index == k && phase == Phase::Break)) return DotState::Done;
    if (cycle_index == k) return DotState::Current;
    return DotState::ToCome;
}

}  // namespace fernlark

#pragma once
// The timer page's texts and geometry as plain functions of the state, kept
// apart from the drawing so they can be checked on their own.
#include <imgui.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/instant.hpp"
#include "model/settings.hpp"
#include "model/timer_state.hpp"

namespace fernlark {

// ---- Texts -------------------------------------------------------------------

// "Long Break", "Extra Focus", "Focus Time" or "Break Time".
const char* timer_title(const TimerState& state, Language language);
// "Session {} of 4", and while running " · Ends at HH:MM" (local time of `end_hh_mm`).
std::string timer_subtitle(const TimerState& state, Language language, std::string_view end_hh_mm);
// Pause / Resume / Start Long Break / Start Break / Start / Start Focus.
const char* primary_label(const TimerState& state, Language language);
// Reset does nothing at the very start of a cycle.
bool reset_enabled(const TimerState& state);

struct DialText {
    std::string text;
    bool tabular = false;  // minutes and seconds: digits in equal cells
    std::uint64_t spoken_seconds = 0;  // what the text stands for, for screen readers
};
// "{} min" while a focus phase runs with show_seconds off, else "m:ss".
DialText dial_text(const TimerState& state, const TimerSettings& settings, double remaining_seconds, Language language);

// When readers are told the time label changed: a key of the phase, the
// status and, while running, the whole minutes left; so at most once a
// minute while running, and at every change of phase or status.
std::string time_announcement(const TimerState& state, double remaining_seconds);

// "3 sessions · 1 h 15 min focused", or "0 sessions" on a day without any.
std::string day_summary(Language language, std::uint32_t sessions, std::uint32_t minutes);
// "{} of {} sessions".
std::string week_count(Language language, std::uint32_t sessions, std::uint32_t goal);
// sessions / goal, the goal counting as 1 when it is 0.
double week_fraction(std::uint32_t sessions, std::uint32_t goal);

// ---- Geometry ----------------------------------------------------------------

// Rounded to the nearest multiple of 1/32 px.
float round_to_32nd(float px);

// W − 40 limited to 220..300.
float ring_diameter(float column_width);
// round(0.2 × D).
int dial_text_px(float diameter);

// remaining / length limited to ≤ 1; 0 when the length is not above 0.
float ring_fraction(double remaining_seconds, double phase_seconds);

inline constexpr int kRingSegments = 120;
using RingPoints = std::array<ImVec2, kRingSegments + 1>;
// The full circle: 121 points from twelve o'clock clockwise, last = first.
std::size_t ring_track_points(ImVec2 centre, float radius, RingPoints& out);
// The arc of fraction f from twelve o'clock clockwise: the track's own
// vertices (multiples of 1/120 of the circle) that the arc covers, then its
// end point. As the arc shrinks only its last segment moves, so a frame of
// the countdown changes a few pixels at its end, not the whole ring. Returns
// the number of points, 0 for f ≤ 0.
std::size_t ring_arc_points(ImVec2 centre, float radius, float f, RingPoints& out);

// The step in which the dial's arc follows the countdown, in seconds of
// remaining time: one second while seconds are shown, so the arc's end moves
// with the digits; with whole minutes, the time in which the arc's end moves
// one pixel along a ring of `radius`.
double dial_step_seconds(bool whole_minutes, double phase_seconds, float radius);
// The remaining time the arc shows: rounded up to the step, as the digits round
// up to whole seconds.
double stepped_remaining(double remaining_seconds, double step_seconds);

// X offsets of each character of a dial text, digits in cells of
// `digit_advance`, other characters in their own advance; the total width
// in `width`. Characters are ASCII here.
struct CellLayout {
    std::array<float, 32> left{};   // left edge of each cell
    std::array<float, 32> width{};  // width of each cell
    std::size_t count = 0;
    float total = 0.0f;
};
CellLayout tabular_cells(std::string_view text, float digit_advance, const std::function<float(char)>& advance);

// The control row: Reset, primary, Skip with 20 px between them, the group
// centred as if it were 372 px wide. When the column is too narrow for the
// full 196 px primary button it gives up width down to its label.
struct ControlRow {
    float gap = 0.0f;            // before Reset
    float primary_width = 196.0f;
};
ControlRow control_row(float column_width, float reset_width, float skip_width, float primary_label_width);

enum class DotState { Done, Current, ToCome };
// The dot of session k (1..4) of the cycle.
DotState cycle_dot(std::uint32_t cycle_index, Phase phase, std::uint32_t k);

}  // namespace fernlark

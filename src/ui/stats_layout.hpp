#pragma once
// The statistics page as plain values: its texts, colours and the geometry
// of the seven-day chart, computed apart from the drawing so that they can
// be checked on their own.
#include <imgui.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/settings.hpp"
#include "stats/last_seven_days.hpp"
#include "stats/snapshot.hpp"
#include "stats/weeks.hpp"
#include "ui/palette.hpp"

namespace fernlark {

// ---- Seven-day chart ---------------------------------------------------------

inline constexpr float kChartHeight = 130.0f;
inline constexpr int kChartDays = 7;

struct ChartBar {
    float centre_x = 0.0f;
    float left = 0.0f;  // bar's x span
    float right = 0.0f;
    float top = 0.0f;  // bar's y span
    float bottom = 0.0f;
    float rounding = 0.0f;  // half the bar width, whole points
    ImU32 colour = 0;
    std::uint32_t sessions = 0;
    bool today = false;
    float count_centre_y = 0.0f;   // the count above the bar (drawn only when sessions > 0)
    float letter_centre_y = 0.0f;  // the weekday letter under the column
    int weekday = 0;               // 0 Monday … 6 Sunday
};

struct ChartLayout {
    std::uint32_t scale = 4;  // max(largest count, 4)
    std::array<ChartBar, kChartDays> bars{};
};

// Bars for `days` (oldest first, the last one today) in the area whose top
// left corner is `origin`, `width` wide and `height` high.
ChartLayout chart_layout(const std::array<DayBar, kChartDays>& days, ImVec2 origin, float width, float height,
                         const Palette& palette);

// Colour of a bar: today's full, other days' faded, empty days faint.
ImU32 chart_bar_colour(const Palette& palette, bool today, std::uint32_t sessions);

// Monday = 0 … Sunday = 6.
int weekday_index(std::chrono::year_month_day date);
// "M T W T F S S" / "M D W D V Z Z".
const char* weekday_letter(int weekday, Language language);

// ---- Rows of the intentions card ---------------------------------------------

inline constexpr std::size_t kIntentionRows = 6;

struct RowStep {
    enum class Kind { Row, Divider };
    Kind kind = Kind::Row;
    std::size_t index = 0;  // the group drawn (rows only)
};

// The first six groups with a divider between consecutive rows only.
std::vector<RowStep> intention_row_plan(std::size_t groups);

// ---- Texts -------------------------------------------------------------------

struct GoalLine {
    std::string text;
    bool reached = false;  // drawn in `rest_text`, otherwise `text_weak`
};
GoalLine goal_line(const WeeklyGoalStatus& status, Language language);

struct TileText {
    std::string value;
    ImU32 colour = 0;
    const char* caption = "";
};

struct IntentionRow {
    std::string label;
    std::string figures;  // "3 sessions · 1 h 15 min"
};

// Everything the page shows for one frame. With no session at all only
// `empty` matters.
struct StatsPageModel {
    bool empty = true;

    std::array<TileText, 2> today;
    std::string week_count;  // "{} of {} sessions"
    double week_progress = 0.0;
    GoalLine goal;
    std::string week_comparison;  // "{} this week, {} last week"

    std::array<TileText, 3> streak;

    std::array<DayBar, kChartDays> days{};

    std::vector<IntentionRow> intentions;  // at most six

    std::array<TileText, 3> all_time_first;
    std::array<TileText, 2> all_time_second;
};

StatsPageModel stats_page_model(const StatsSnapshot& snapshot, std::uint32_t weekly_goal, Language language,
                                const Palette& palette);

}  // namespace fernlark

/*
 * Turns a statistics snapshot into values ready for drawing. stats_page_model asks the stats
 * helpers for figures and stores them as finished strings and colours, with goal_line choosing the
 * wording for the weekly goal. It passes the seven days on unplaced, because chart_layout needs
 * the area's screen position, which is known only while drawing. intention_row_plan works from a
 * count alone and decides where dividers go. Nothing here draws or keeps state between calls.
 */
#include "ui/stats_layout.hpp"

#include <algorithm>
#include <cmath>

#include "stats/all_time.hpp"
#include "stats/recent_intentions.hpp"
#include "stats/streak.hpp"
#include "text/format.hpp"
#include "text/text.hpp"
#include "text/texts.hpp"

namespace fernlark {
namespace {

// The vertical scale is never smaller than this, so a quiet week looks quiet: if the best day has
// one session, its bar is a quarter of the full range instead of filling it.
constexpr float kMinimumScale = 4.0f;
constexpr float kBarWidthMax = 28.0f;
constexpr float kStub = 4.0f;
constexpr float kBaseline = 22.0f;    // bar bottom above the area's bottom
constexpr float kHeadroom = 40.0f;    // height minus this is the full range
constexpr float kCountGap = 9.0f;     // count's centre above the bar
constexpr float kLetterLift = 11.0f;  // letter's centre above the area's bottom

}  // namespace

// ---- Seven-day chart ---------------------------------------------------------

ImU32 chart_bar_colour(const Palette& palette, bool today, std::uint32_t sessions) {
    // Tested before `today`, so today's bar is faint as well until its first session.
    if (sessions == 0) return fade(palette.accent, palette.dark ? 0.25 : 0.15);
    return today ? palette.accent : fade(palette.accent, 0.7);
}

int weekday_index(std::chrono::year_month_day date) {
    // iso_encoding() counts Monday as 1 and Sunday as 7; subtracting 1 gives the 0 to 6 that index
    // the weekday tables.
    return static_cast<int>(std::chrono::weekday(std::chrono::sys_days(date)).iso_encoding()) - 1;
}

const char* weekday_letter(int weekday, Language language) {
    // The clamp keeps the index inside the table of seven: 7 reads Sunday's letter and -1
    // Monday's.
    return texts::kWeekdayLetters[std::clamp(weekday, 0, 6)](language);
}

ChartLayout chart_layout(const std::array<DayBar, kChartDays>& days, ImVec2 origin, float width, float height,
                         const Palette& palette) {
    ChartLayout layout;
    std::uint32_t largest = 0;
    for (const DayBar& day : days) largest = std::max(largest, day.sessions);
    // The lower bound also keeps the division by `scale` below from dividing by zero when all days
    // are empty.
    layout.scale = std::max<std::uint32_t>(largest, static_cast<std::uint32_t>(kMinimumScale));

    const float column = width / static_cast<float>(kChartDays);
    // Half the column is left as gap until the cap applies: a width of 280 gives columns of 40 and
    // bars of 20, a width of 700 gives columns of 100 and bars of 28.
    const float bar_width = std::min(column / 2.0f, kBarWidthMax);
    const float bottom = origin.y + height;
    const float bar_bottom = bottom - kBaseline;
    // For a height of 130 the range is 90. A full bar then ends 22 above the bottom and starts 18
    // below the top, which leaves room for its count, centred 9 below the top.
    const double range = static_cast<double>(height) - kHeadroom;
    for (int i = 0; i < kChartDays; ++i) {
        ChartBar& bar = layout.bars[static_cast<std::size_t>(i)];
        const DayBar& day = days[static_cast<std::size_t>(i)];
        bar.sessions = day.sessions;
        // Today is recognised by position and not by date, so the input must be ordered oldest
        // first.
        bar.today = i == kChartDays - 1;
        bar.weekday = weekday_index(day.date);
        bar.centre_x = origin.x + (static_cast<float>(i) + 0.5f) * column;
        bar.left = bar.centre_x - bar_width / 2.0f;
        bar.right = bar.centre_x + bar_width / 2.0f;
        bar.rounding = std::round(bar_width / 2.0f);
        // With a range of 90 and a scale of 4, three sessions give 67.5. An empty day gets the
        // stub of 4, as does any bar that would come out shorter, including when the area is too
        // low and the range is negative.
        const double h = std::max(static_cast<double>(day.sessions) / layout.scale * range, static_cast<double>(kStub));
        bar.bottom = bar_bottom;
        bar.top = static_cast<float>(bar_bottom - h);
        bar.colour = chart_bar_colour(palette, bar.today, day.sessions);
        bar.count_centre_y = bar.top - kCountGap;
        bar.letter_centre_y = bottom - kLetterLift;
    }
    return layout;
}

// ---- Rows of the intentions card ---------------------------------------------

std::vector<RowStep> intention_row_plan(std::size_t groups) {
    const std::size_t rows = std::min(groups, kIntentionRows);
    std::vector<RowStep> plan;
    plan.reserve(rows * 2);
    for (std::size_t i = 0; i < rows; ++i) {
        // The divider goes before every row but the first, so none trails the last: three groups
        // give row, divider, row, divider, row. No groups give an empty plan.
        if (i > 0) plan.push_back(RowStep{RowStep::Kind::Divider, 0});
        plan.push_back(RowStep{RowStep::Kind::Row, i});
    }
    return plan;
}

// ---- Texts -------------------------------------------------------------------

GoalLine goal_line(const WeeklyGoalStatus& status, Language language) {
    // Nothing remaining counts as reached even if the flag is unset, so the plural text below is
    // not filled with 0.
    if (status.reached || status.remaining == 0) return GoalLine{texts::kGoalReached(language), true};
    if (status.remaining == 1) return GoalLine{texts::kOneMoreSession(language), false};
    return GoalLine{fill(texts::kMoreSessions(language), {std::to_string(status.remaining)}), false};
}

StatsPageModel stats_page_model(const StatsSnapshot& snapshot, std::uint32_t weekly_goal, Language language,
                                const Palette& palette) {
    StatsPageModel m;
    m.empty = snapshot.sessions.empty();
    // The other members keep their defaults, so a caller must test `empty` before using them.
    if (m.empty) return m;

    m.today = {TileText{std::to_string(today_sessions(snapshot)), palette.accent_text, texts::kTileSessions(language)},
               TileText{format_minutes(language, today_minutes(snapshot)), palette.text, texts::kTileFocused(language)}};
    // Read once and used for the goal, the count and the comparison, so the three texts agree.
    const std::uint32_t this_week = this_week_sessions(snapshot);
    const std::uint32_t last_week = last_week_sessions(snapshot);
    const WeeklyGoalStatus status = weekly_goal_status(this_week, weekly_goal);
    m.week_count = format_sessions_of_goal(language, this_week, weekly_goal);
    m.week_progress = status.progress;
    m.goal = goal_line(status, language);
    m.week_comparison =
        fill(texts::kThisWeekLastWeek(language), {std::to_string(this_week), std::to_string(last_week)});

    const StreakInfo streak = compute_streak(snapshot);
    m.streak = {TileText{format_days(language, streak.current), palette.accent_text, texts::kCurrent(language)},
                TileText{format_days(language, streak.best), palette.text, texts::kBest(language)},
                TileText{std::to_string(streak.shields), palette.text, texts::kShields(language)}};

    m.days = last_seven_days(snapshot);

    std::vector<IntentionGroup> groups = recent_intentions(snapshot);
    const std::size_t shown = std::min(groups.size(), kIntentionRows);
    m.intentions.reserve(shown);
    for (std::size_t i = 0; i < shown; ++i) {
        // A mutable reference, so that the label can be moved out; `groups` is local and its
        // labels are not read again.
        IntentionGroup& g = groups[i];
        m.intentions.push_back(IntentionRow{
            std::move(g.label),
            fill("{} \u00B7 {}", {format_sessions(language, g.sessions), format_minutes(language, g.minutes)})});
    }

    const AllTimeFigures all = all_time_figures(snapshot);
    m.all_time_first = {TileText{std::to_string(all.sessions), palette.text, texts::kTileSessions(language)},
                        TileText{std::to_string(all.focus_hours), palette.text, texts::kFocusHours(language)},
                        TileText{std::to_string(all.best_day), palette.text, texts::kBestDay(language)}};
    m.all_time_second = {TileText{std::to_string(all.best_week), palette.text, texts::kBestWeek(language)},
                         TileText{std::to_string(all.full_cycle_percent) + "%", palette.text, texts::kFullCycles(language)}};
    return m;
}

}  // namespace fernlark

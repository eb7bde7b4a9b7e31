/*
 * Checks the statistics page in three layers, from plain numbers up to drawn frames. The chart,
 * goal line and row plan are called directly with small inputs. The page model is built from a
 * session history through build_snapshot, so its tests cover the path from stored sessions to
 * finished texts and colours. The last tests draw the page headless and compare content heights,
 * since a card that appears or grows shows up there. The fixtures share one history per test, and
 * a snapshot holds only what was added before it was taken.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "headless.hpp"
#include "page_state.hpp"
#include "stats/stats.hpp"
#include "ui/page_frame.hpp"
#include "ui/palette.hpp"
#include "ui/stats_layout.hpp"
#include "ui/stats_view.hpp"

namespace fernlark {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;
using days_t = std::chrono::days;

// 2024-01-01 is a Monday.
constexpr sys_days kMonday = sys_days{2024y / January / 1};

// Seven days in a row from `first`, oldest first. The chart takes the last one as today, so the
// order matters.
std::array<DayBar, 7> week_of(std::array<std::uint32_t, 7> counts, sys_days first = kMonday) {
    std::array<DayBar, 7> days{};
    for (std::size_t i = 0; i < 7; ++i) days[i] = DayBar{year_month_day{first + days_t{static_cast<int>(i)}}, counts[i]};
    return days;
}

// ---- Chart geometry ------------------------------------------------------------

TEST(StatsChart, SmallCountsKeepTheScaleAtFour) {
    // The scale is the highest count but at least 4. With a highest count of 2 the bar is 2 / 4 of
    // 90 = 45 points high, so a quiet week does not look like a full one.
    const Palette palette = build_palette(true);
    const ChartLayout chart = chart_layout(week_of({2, 1, 2, 1, 2, 1, 2}), ImVec2(10.0f, 100.0f), 388.0f, 130.0f, palette);
    EXPECT_EQ(chart.scale, 4u);
    // Bars stand on bottom − 22 = 208 and have 130 − 40 = 90 points of range.
    EXPECT_FLOAT_EQ(chart.bars[0].bottom, 208.0f);
    EXPECT_FLOAT_EQ(chart.bars[0].bottom - chart.bars[0].top, 45.0f);
    EXPECT_FLOAT_EQ(chart.bars[1].bottom - chart.bars[1].top, 22.5f);
}

TEST(StatsChart, TheBusiestDayFillsTheRangeAndEmptyDaysAreStubs) {
    const Palette palette = build_palette(true);
    // The highest count of 8 is above the minimum, so it is the scale itself: 2 sessions give 2 /
    // 8 of 90 = 22.5 points and 3 give 33.75. A day with none gets 4 points instead of no height,
    // so that its column stays visible.
    const ChartLayout chart = chart_layout(week_of({2, 8, 0, 0, 3, 0, 0}), ImVec2(0.0f, 0.0f), 388.0f, 130.0f, palette);
    EXPECT_EQ(chart.scale, 8u);
    EXPECT_FLOAT_EQ(chart.bars[1].top, 18.0f);  // 90 points high, 18 below the top
    EXPECT_FLOAT_EQ(chart.bars[0].bottom - chart.bars[0].top, 22.5f);
    EXPECT_FLOAT_EQ(chart.bars[4].bottom - chart.bars[4].top, 33.75f);
    for (std::size_t i : {2u, 3u, 5u, 6u}) EXPECT_FLOAT_EQ(chart.bars[i].bottom - chart.bars[i].top, 4.0f) << i;
    // The count sits 9 points above the bar, the letter 11 above the bottom.
    EXPECT_FLOAT_EQ(chart.bars[1].count_centre_y, 9.0f);
    EXPECT_FLOAT_EQ(chart.bars[3].letter_centre_y, 119.0f);
}

TEST(StatsChart, ColumnsBarWidthsAndRounding) {
    const Palette palette = build_palette(false);
    struct Case {
        float width;
        float bar_width;
        float rounding;
    };
    // Bar width is half a column but never above 28; the radius is half of
    // it rounded to whole points.
    for (const Case c : {Case{350.0f, 25.0f, 13.0f}, Case{420.0f, 28.0f, 14.0f}, Case{388.0f, 388.0f / 14.0f, 14.0f},
                         Case{140.0f, 10.0f, 5.0f}, Case{147.0f, 10.5f, 5.0f}}) {
        const ChartLayout chart = chart_layout(week_of({1, 1, 1, 1, 1, 1, 1}), ImVec2(20.0f, 0.0f), c.width, 130.0f, palette);
        const float column = c.width / 7.0f;
        for (std::size_t i = 0; i < 7; ++i) {
            const ChartBar& bar = chart.bars[i];
            // The column's centre comes from the whole width, so the cap on the bar narrows the
            // bar without moving it. At a width of 350 the first centre is 20 + 0.5 × 50 = 45.
            EXPECT_FLOAT_EQ(bar.centre_x, 20.0f + (static_cast<float>(i) + 0.5f) * column) << c.width << " column " << i;
            EXPECT_NEAR(bar.right - bar.left, c.bar_width, 1e-4) << c.width;
            EXPECT_NEAR((bar.left + bar.right) / 2.0f, bar.centre_x, 1e-4);
            EXPECT_FLOAT_EQ(bar.rounding, c.rounding) << c.width;
        }
    }
}

TEST(StatsChart, BarColoursByDayAndTheme) {
    for (bool dark : {true, false}) {
        const Palette p = build_palette(dark);
        // The layout is given no current date: today is the seventh bar by its position, whatever
        // date it carries.
        const ChartLayout chart = chart_layout(week_of({3, 0, 0, 0, 0, 0, 2}), ImVec2(0, 0), 388.0f, 130.0f, p);
        EXPECT_EQ(chart.bars[6].colour, p.accent) << "today with sessions";
        EXPECT_EQ(chart.bars[0].colour, fade(p.accent, 0.7)) << "another day with sessions";
        EXPECT_EQ(chart.bars[1].colour, fade(p.accent, dark ? 0.25 : 0.15)) << "a day without sessions";
        EXPECT_TRUE(chart.bars[6].today);
        EXPECT_FALSE(chart.bars[5].today);
    }
    const Palette p = build_palette(true);
    // Today without a session is faint like any empty day, but still today.
    const ChartLayout idle = chart_layout(week_of({1, 0, 0, 0, 0, 0, 0}), ImVec2(0, 0), 388.0f, 130.0f, p);
    EXPECT_EQ(idle.bars[6].colour, fade(p.accent, 0.25));
    EXPECT_TRUE(idle.bars[6].today);
}

TEST(StatsChart, WeekdayLettersInBothLanguages) {
    // A week that starts on a Thursday, to see that the letters follow the dates.
    const ChartLayout chart =
        chart_layout(week_of({0, 0, 0, 0, 0, 0, 0}, kMonday + days_t{3}), ImVec2(0, 0), 388.0f, 130.0f, build_palette(true));
    // The expected strings run from Thursday to Wednesday. Letters taken from the bar's position
    // would begin with Monday and fail.
    std::string english, dutch;
    for (const ChartBar& bar : chart.bars) {
        english += weekday_letter(bar.weekday, Language::English);
        dutch += weekday_letter(bar.weekday, Language::Dutch);
    }
    EXPECT_EQ(english, "TFSSMTW");
    EXPECT_EQ(dutch, "DVZZMDW");
}

// ---- Goal line and intention rows ----------------------------------------------

TEST(StatsTexts, GoalLineInItsThreeCasesAndBothLanguages) {
    struct Case {
        std::uint32_t sessions;
        std::uint32_t goal;
        Language language;
        const char* text;
        bool reached;
    };
    // Reaching the goal includes passing it and a goal of 0. Both counts are unsigned, so 16 − 20
    // would wrap to a huge number of sessions to go if 20 of 16 were not caught as reached. One
    // session to go takes the singular, as 15 of 16 shows.
    for (const Case& c : {
             Case{20, 16, Language::English, "Weekly goal reached", true},
             Case{16, 16, Language::Dutch, "Weekdoel gehaald", true},
             Case{0, 0, Language::English, "Weekly goal reached", true},
             Case{15, 16, Language::English, "1 more session to reach your weekly goal.", false},
             Case{15, 16, Language::Dutch, "Nog 1 sessie tot je weekdoel.", false},
             Case{3, 16, Language::English, "13 more sessions to reach your weekly goal.", false},
             Case{0, 2, Language::Dutch, "Nog 2 sessies tot je weekdoel.", false},
         }) {
        const GoalLine line = goal_line(weekly_goal_status(c.sessions, c.goal), c.language);
        EXPECT_EQ(line.text, c.text) << c.sessions << " of " << c.goal;
        EXPECT_EQ(line.reached, c.reached) << c.sessions << " of " << c.goal;
    }
}

TEST(StatsTexts, NineGroupsGiveSixRowsAndFiveDividers) {
    // At most six groups get a row, so nine groups give 6 rows + 5 dividers = 11 steps, the same
    // as for six groups.
    const std::vector<RowStep> plan = intention_row_plan(9);
    ASSERT_EQ(plan.size(), 11u);
    for (std::size_t i = 0; i < plan.size(); ++i) {
        // Row, divider, row, …, row: never a divider first or last.
        EXPECT_EQ(plan[i].kind, i % 2 == 0 ? RowStep::Kind::Row : RowStep::Kind::Divider) << i;
        if (i % 2 == 0) {
            EXPECT_EQ(plan[i].index, i / 2);
        }
    }
    EXPECT_TRUE(intention_row_plan(0).empty());
    ASSERT_EQ(intention_row_plan(1).size(), 1u);
    EXPECT_EQ(intention_row_plan(1)[0].kind, RowStep::Kind::Row);
    // Two rows and the divider between them.
    EXPECT_EQ(intention_row_plan(2).size(), 3u);
    EXPECT_EQ(intention_row_plan(6).size(), 11u);
}

// ---- The page's figures from a real snapshot -------------------------------------

// A history in UTC; "today" is Wednesday 2024-01-10 at 20:00.
class StatsModel : public ::testing::Test {
protected:
    static constexpr sys_days kToday = kMonday + days_t{9};

    void add(sys_days day, int count, std::uint32_t seconds = 1500, std::optional<std::string> intention = std::nullopt) {
        for (int i = 0; i < count; ++i) {
            // Sessions start at 08:00 and every half hour after that, so up to 32 stay on the
            // given day and one more would start at midnight of the next. Separate calls for the
            // same day reuse the same start times.
            history_.push_back(SessionRecord{Instant{day + 8h + minutes{30 * i}}, seconds, intention});
        }
    }
    StatsSnapshot snapshot() const {
        // Built afresh from the history on every call. The zero offset makes the local day equal
        // to the UTC day that add() uses.
        return build_snapshot(history_, LocalDateTime{year_month_day{kToday}, 20h}, fixed_offset(0s));
    }

    SessionHistory history_;
    Palette palette_ = build_palette(true);
};

TEST_F(StatsModel, NoSessionMeansTheEmptyCardOnly) {
    const StatsPageModel m = stats_page_model(snapshot(), 16, Language::English, palette_);
    EXPECT_TRUE(m.empty);
    EXPECT_TRUE(m.intentions.empty());
}

TEST_F(StatsModel, TodayWithoutSessionsAndTheWeekAgainstTheGoal) {
    // The days are added out of order on purpose or not, the figures have to come out the same:
    // they must not rely on a sorted history.
    add(kToday - days_t{1}, 3);   // Tuesday of this week
    add(kToday - days_t{9}, 5);   // Monday of last week
    add(kMonday + days_t{7}, 12); // Monday of this week: 15 this week
    const StatsPageModel m = stats_page_model(snapshot(), 16, Language::English, palette_);
    ASSERT_FALSE(m.empty);
    EXPECT_EQ(m.today[0].value, "0");
    EXPECT_EQ(m.today[0].colour, palette_.accent_text);
    EXPECT_EQ(m.today[1].value, "0 min");
    EXPECT_EQ(m.today[1].colour, palette_.text);
    EXPECT_EQ(m.week_count, "15 of 16 sessions");
    // The bar's progress is the plain ratio of 15 to 16, about 0.94.
    EXPECT_NEAR(m.week_progress, 15.0 / 16.0, 1e-12);
    EXPECT_EQ(m.goal.text, "1 more session to reach your weekly goal.");
    EXPECT_EQ(m.week_comparison, "15 this week, 5 last week");
    // The seven days end with today even though it has no session, so yesterday's 3 are at index
    // 5.
    EXPECT_EQ(m.days[6].date, year_month_day{kToday});
    EXPECT_EQ(m.days[5].sessions, 3u);
}

TEST_F(StatsModel, FiguresInDutch) {
    // Seconds are dropped per session before adding. Adding first would give 61 minutes and the
    // text "1 u 1 min".
    add(kToday, 2, 1830);  // two sessions of 30.5 min: 30 + 30 whole minutes
    add(kToday - days_t{1}, 4);
    const StatsPageModel m = stats_page_model(snapshot(), 2, Language::Dutch, palette_);
    EXPECT_EQ(m.today[0].value, "2");
    EXPECT_EQ(m.today[1].value, "1 u");
    EXPECT_STREQ(m.today[1].caption, "Gefocust");
    // The count is not cut at the goal: 2 today and 4 yesterday make 6 of 2.
    EXPECT_EQ(m.week_count, "6 van 2 sessies");
    EXPECT_TRUE(m.goal.reached);
    EXPECT_EQ(m.goal.text, "Weekdoel gehaald");
    EXPECT_EQ(m.streak[0].value, "2 dagen");
    EXPECT_EQ(m.streak[0].colour, palette_.accent_text);
    EXPECT_EQ(m.streak[1].value, "2 dagen");
    EXPECT_EQ(m.streak[2].value, "1");
    EXPECT_EQ(m.all_time_first[0].value, "6");
    EXPECT_EQ(m.all_time_second[1].value, "50%");  // one of two days had four or more
    EXPECT_STREQ(m.all_time_second[1].caption, "Volledige cycli");
}

TEST_F(StatsModel, OneDayStreakAndNineIntentionGroups) {
    // Nine labels, the first with the most minutes; one day only: "1 day".
    for (int i = 0; i < 9; ++i) add(kToday, 1, static_cast<std::uint32_t>(60 * (50 - i)), "Task " + std::to_string(i));
    // Labels are grouped without regard to case. The first group becomes 50 + 2 × 25 = 100 minutes
    // in 3 sessions, shown as 1 h 40 min under the label "Task 0".
    add(kToday, 2, 1500, "task 0");  // joins the first group
    const StatsPageModel m = stats_page_model(snapshot(), 16, Language::English, palette_);
    EXPECT_EQ(m.streak[0].value, "1 day");
    ASSERT_EQ(m.intentions.size(), 6u);
    EXPECT_EQ(m.intentions[0].label, "Task 0");
    EXPECT_EQ(m.intentions[0].figures, "3 sessions \u00B7 1 h 40 min");
    EXPECT_EQ(m.intentions[5].label, "Task 5");
    EXPECT_EQ(m.intentions[5].figures, "1 session \u00B7 45 min");
}

// ---- Drawn headless ----------------------------------------------------------------

class StatsPage : public StatsModel {
protected:
    // Draws the page for the history as it stands and returns the height of its content. The
    // snapshot is taken anew each time, so a test can add sessions between two calls and compare
    // the results.
    float page_height(Language language) {
        state_.language = language;
        state_.stats = snapshot();
        // The content size is taken at the next frame's start: draw twice.
        for (int i = 0; i < 2; ++i) {
            ui_.frame([&] {
                PageContext page = state_.context(ui_.fonts);
                draw_page_frame(page);
            });
        }
        ImGuiWindow* frame = ImGui::FindWindowByName("##fernlark");
        // The page is the window's first child. Its content height does not depend on the 760
        // points of the window, so it also counts what would have to be scrolled to.
        return frame->DC.ChildWindows[0]->ContentSize.y;
    }

    fltest::Headless ui_{ImVec2(460.0f, 760.0f)};
    fltest::PageState state_{Tab::Statistics};
};

TEST_F(StatsPage, TheEmptyHistoryDrawsOneShortCard) {
    // With the margins in the next lines the height has to lie between 78 and 108 points, which
    // leaves room for the text to wrap once but not for a second card.
    const float empty = page_height(Language::Dutch);
    // 8 points, then a card of 16 + 12 + one or two 15 px lines + 12 + 16.
    EXPECT_GT(empty, 8.0f + 16.0f + 12.0f + 15.0f + 12.0f + 16.0f - 1.0f);
    EXPECT_LT(empty, 8.0f + 16.0f + 12.0f + 2 * 18.0f + 12.0f + 16.0f + 8.0f);
    add(kToday, 1, 1500, "Thesis");
    EXPECT_GT(page_height(Language::English), 600.0f);
    // Drawing the page without input must ask for no timer action and change no setting.
    EXPECT_TRUE(state_.actions.empty());
    EXPECT_FALSE(state_.changed);
}

TEST_F(StatsPage, TheIntentionsCardAppearsOnlyWithIntentions) {
    add(kToday, 2);
    const float without = page_height(Language::English);
    // Starting over keeps the number of sessions at two in both measurements, so the difference in
    // height comes from the card alone.
    history_.clear();
    add(kToday, 2, 1500, "Thesis");
    const float with_one = page_height(Language::English);
    // Its own card: 12 between cards, 16 + heading + 6 + one row + 16.
    EXPECT_GT(with_one - without, 12.0f + 32.0f + 15.0f + 6.0f + 14.0f - 1.0f);
    // Together with "Thesis" this makes nine groups, of which six are shown: five rows more than
    // before. The comparison counts on the other cards keeping their height while the sessions go
    // from 2 to 10.
    for (int i = 0; i < 8; ++i) add(kToday, 1, 1500, "More " + std::to_string(i));
    const float with_six = page_height(Language::English);
    // Five more rows, each behind a 16-point divider.
    EXPECT_NEAR(with_six - with_one, 5 * (16.0f + 14.0f + 3.0f), 5 * 3.0f);
}

}  // namespace
}  // namespace fernlark

/*
 * Draws the statistics page with Dear ImGui. show_stats_page builds a fresh StatsPageModel on each
 * call and hands it to one function per card, which lays out its content downwards from the
 * current cursor. TileRow, RowWithRightPart and Chart compute their own screen positions from the
 * cursor they start at and then report the space they used. Rows and chart record their accessible
 * entries whether or not they are visible, while their drawing is skipped when they are scrolled
 * out of sight.
 */
#include "ui/stats_view.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "text/texts.hpp"
#include "text/format.hpp"
#include "text/text.hpp"
#include "ui/accessible.hpp"
#include "ui/page_parts.hpp"
#include "ui/stats_layout.hpp"

namespace fernlark {
namespace {

constexpr float kBetweenCards = 12.0f;

void CardHeading(const Ui& ui, const char* text) { Label(ui, 15, ui.palette.text, text, true); }

// Equal columns with the default spacing between them; tiles fill the first
// columns and the rest stay empty.
template <std::size_t N>
void TileRow(const Ui& ui, const std::array<TileText, N>& tiles, std::size_t columns) {
    // Kept because each tile moves the cursor; all tiles are placed from this one point.
    const ImVec2 start = ImGui::GetCursorScreenPos();
    const float width = available_width();
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    // For a width of 316, spacing of 8 and three columns, each column is 100 wide and they start
    // at 0, 108 and 216. `columns` must be at least 1, as the unsigned subtraction would wrap at
    // 0, and no smaller than N, or tiles would run past the right edge.
    const float column = (width - spacing * static_cast<float>(columns - 1)) / static_cast<float>(columns);
    float height = 0.0f;
    for (std::size_t i = 0; i < N; ++i) {
        const float x = start.x + static_cast<float>(i) * (column + spacing);
        ImGui::SetCursorScreenPos(ImVec2(x, start.y));
        RightEdge edge(x + column);
        StatTile(ui, tiles[i].value, tiles[i].colour, tiles[i].caption);
        // ImGui reports the size of the last item here, so this has to follow StatTile directly.
        // The tallest tile sets the height of the row.
        height = std::max(height, ImGui::GetItemRectSize().y);
    }
    EndRow(start, width, height);
}

// A line at the left and a smaller one hugging the right edge, both centred
// on the row. The left text is cut where it would run into the right one.
void RowWithRightPart(const Ui& ui, int left_px, std::string_view left, bool left_strong, ImU32 left_colour,
                      int right_px, std::string_view right) {
    const ImVec2 start = ImGui::GetCursorScreenPos();
    const float width = available_width();
    ImFont* left_font = ui.fonts.get(left_px);
    ImFont* right_font = ui.fonts.get(right_px);
    const float height = std::max(left_font->FontSize, right_font->FontSize);
    const ImVec2 right_size = text_size(right_font, right);
    // The right part is measured first and keeps its full width; the left part has to make do with
    // what remains.
    const float right_x = start.x + width - right_size.x;
    // Only drawing depends on visibility. The labels and EndRow below run in either case, so a row
    // outside the clip area still takes its space and can be read out.
    if (ImGui::IsRectVisible(start, ImVec2(start.x + width, start.y + height))) {
        ImDrawList* list = ImGui::GetWindowDrawList();
        const float left_y = start.y + std::floor((height - left_font->FontSize) * 0.5f);
        const ImVec2 left_size = text_size(left_font, left, left_strong);
        // At least 8 px stay free between the parts. In a row 300 wide with a right part of 80,
        // that part starts at 220 and a left text wider than 212 is cut at 212.
        const bool clip = start.x + left_size.x > right_x - 8.0f;
        // The max keeps the rectangle from turning inside out when the right part needs nearly the
        // whole row. The final `true` intersects it with the current clip area, so text cannot
        // spill out of the scrolled region.
        if (clip) list->PushClipRect(ImVec2(start.x, start.y), ImVec2(std::max(start.x, right_x - 8.0f), start.y + height), true);
        draw_text(list, left_font, ImVec2(start.x, left_y), left_colour, left, left_strong);
        if (clip) list->PopClipRect();
        draw_text(list, right_font, ImVec2(right_x, start.y + std::floor((height - right_font->FontSize) * 0.5f)),
                  ui.palette.text_weak, right);
    }
    AccessibleLabel(left, start, ImVec2(std::min(start.x + text_size(left_font, left, left_strong).x, right_x), start.y + height));
    AccessibleLabel(right, ImVec2(right_x, start.y), ImVec2(start.x + width, start.y + height));
    EndRow(start, width, height);
}

// A filled rectangle whose corners are rounded by `radius`, as far as its
// size allows: a short bar becomes a pill.
void FillRoundedBar(ImDrawList* list, ImVec2 min, ImVec2 max, float radius, ImU32 colour) {
    // A corner can take at most half of either side: a stub 28 wide and 4 high asked for radius 14
    // gets 2. Under half a pixel a plain rectangle does.
    const float r = std::min({radius, (max.x - min.x) * 0.5f, (max.y - min.y) * 0.5f});
    if (r < 0.5f) {
        list->AddRectFilled(min, max, colour);
        return;
    }
    // The corners run clockwise on screen from the top left, the winding ImGui's anti-aliased fill
    // expects; the straight edges arise from joining one arc's end to the next arc's start.
    list->PathArcTo(ImVec2(min.x + r, min.y + r), r, IM_PI, IM_PI * 1.5f);
    list->PathArcTo(ImVec2(max.x - r, min.y + r), r, IM_PI * 1.5f, IM_PI * 2.0f);
    list->PathArcTo(ImVec2(max.x - r, max.y - r), r, 0.0f, IM_PI * 0.5f);
    list->PathArcTo(ImVec2(min.x + r, max.y - r), r, IM_PI * 0.5f, IM_PI);
    // Where two arcs meet without a straight edge between them they share a
    // point; a repeated point spoils the anti-aliased outline, so drop it.
    ImVector<ImVec2>& path = list->_Path;
    // The path is compacted in place: `kept` never passes `i`, so no point is overwritten before
    // it is read. The limit is a squared distance, so points closer than 0.01 px count as the
    // same.
    int kept = 0;
    for (int i = 0; i < path.Size; ++i) {
        const ImVec2 p = path[i];
        if (kept > 0 && ImLengthSqr(ImVec2(p.x - path[kept - 1].x, p.y - path[kept - 1].y)) < 1e-4f) continue;
        path[kept++] = p;
    }
    while (kept > 1 && ImLengthSqr(ImVec2(path[kept - 1].x - path[0].x, path[kept - 1].y - path[0].y)) < 1e-4f) --kept;
    // The fill joins the last point to the first, which is why end points that coincide with the
    // first were dropped too.
    path.resize(kept);
    list->PathFillConvex(colour);
}

void CentredText(ImDrawList* list, ImFont* font, ImVec2 centre, ImU32 colour, std::string_view text) {
    const ImVec2 size = text_size(font, text);
    // Adding 0.5 before flooring rounds to the nearest whole pixel, which keeps small glyphs
    // sharp.
    draw_text(list, font, ImVec2(std::floor(centre.x - size.x * 0.5f + 0.5f), std::floor(centre.y - size.y * 0.5f + 0.5f)),
              colour, text);
}

void Chart(const Ui& ui, const std::array<DayBar, kChartDays>& days, Language language) {
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const float width = available_width();
    const ImRect area(origin, ImVec2(origin.x + width, origin.y + kChartHeight));
    const ChartLayout layout = chart_layout(days, origin, width, kChartHeight, ui.palette);
    // Done before the visibility test below, so the bars are listed even when the chart is
    // scrolled away.
    if (accessible_recorder()) {
        // Readers get the bars as a list: "Wednesday: 3 sessions".
        AccessibleGroup list(AccessibleRole::List, texts::kLast7Days(language), "##chart");
        for (const ChartBar& bar : layout.bars) {
            // `weekday` indexes the names without a check and relies on chart_layout having set it
            // to 0 to 6.
            const std::string name = fill(texts::kDayBar(language), {texts::kWeekdayNames[bar.weekday](language),
                                                                     format_sessions(language, bar.sessions)});
            // Each entry spans the full chart height, so an empty day is as easy to point at as a
            // busy one. The pointer difference is the bar's index and works only because the loop
            // takes bars by reference.
            AccessibleAt(AccessibleRole::ListItem, name, ImVec2(bar.left, area.Min.y), ImVec2(bar.right, area.Max.y),
                         std::to_string(&bar - layout.bars.data()));
        }
    }
    // Space is claimed before the test, so the page keeps its height, and with it the scroll
    // range, when the chart is not drawn.
    ImGui::ItemSize(area.GetSize());
    if (!ImGui::ItemAdd(area, 0)) return;  // scrolled out of sight

    ImDrawList* list = ImGui::GetWindowDrawList();
    ImFont* font = ui.fonts.get(12);
    for (const ChartBar& bar : layout.bars) {
        FillRoundedBar(list, ImVec2(bar.left, bar.top), ImVec2(bar.right, bar.bottom), bar.rounding, bar.colour);
        // An empty day shows its stub and letter but no 0.
        if (bar.sessions > 0) {
            CentredText(list, font, ImVec2(bar.centre_x, bar.count_centre_y), ui.palette.text,
                        std::to_string(bar.sessions));
        }
        CentredText(list, font, ImVec2(bar.centre_x, bar.letter_centre_y), bar.today ? ui.palette.text : ui.palette.text_weak,
                    weekday_letter(bar.weekday, language));
    }
}

void TodayAndWeek(const Ui& ui, const StatsPageModel& m, Language language) {
    Card(ui, [&] {
        CardHeading(ui, texts::kToday(language));
        Space(8.0f);
        TileRow(ui, m.today, 2);
        Divider(ui);
        RowWithRightPart(ui, 15, texts::kThisWeek(language), true, ui.palette.text, 13, m.week_count);
        Space(6.0f);
        ProgressBar(ui, m.week_progress, ui.palette.rest);
        Space(6.0f);
        WrappedLabel(ui, 13, m.goal.reached ? ui.palette.rest_text : ui.palette.text_weak, m.goal.text);
        WrappedLabel(ui, 13, ui.palette.text_weak, m.week_comparison);
    });
}

void Streak(const Ui& ui, const StatsPageModel& m, Language language) {
    Card(ui, [&] {
        CardHeading(ui, texts::kFocusStreak(language));
        Space(8.0f);
        TileRow(ui, m.streak, 3);
        Space(6.0f);
        WrappedLabel(ui, 12, ui.palette.text_weak, texts::kShieldsExplanation(language));
    });
}

void LastSevenDays(const Ui& ui, const StatsPageModel& m, Language language) {
    Card(ui, [&] {
        CardHeading(ui, texts::kLast7Days(language));
        Space(8.0f);
        Chart(ui, m.days, language);
    });
}

void WorkedOn(const Ui& ui, const StatsPageModel& m, Language language) {
    Card(ui, [&] {
        CardHeading(ui, texts::kWorkedOn(language));
        Space(6.0f);
        // The model's list is already capped at the same six rows, so each step's index is valid
        // in `m.intentions`.
        for (const RowStep& step : intention_row_plan(m.intentions.size())) {
            if (step.kind == RowStep::Kind::Divider) {
                Divider(ui);
                continue;
            }
            const IntentionRow& row = m.intentions[step.index];
            RowWithRightPart(ui, 14, row.label, false, ui.palette.text, 13, row.figures);
        }
    });
}

void AllTime(const Ui& ui, const StatsPageModel& m, Language language) {
    Card(ui, [&] {
        CardHeading(ui, texts::kAllTime(language));
        Space(8.0f);
        TileRow(ui, m.all_time_first, 3);
        Space(8.0f);
        // Two tiles in three columns, so they line up under the first two of the row above.
        TileRow(ui, m.all_time_second, 3);
        Space(8.0f);
        WrappedLabel(ui, 12, ui.palette.text_weak, texts::kFullCyclesCaption(language));
    });
}

}  // namespace

void show_stats_page(PageContext& page, float width) {
    const Ui ui = page.ui();
    const Language language = page.language;
    // Paired with the PopID at the end; an early return in between would leave the ID stack
    // unbalanced.
    ImGui::PushID("stats");
    RightEdge edge(ImGui::GetCursorScreenPos().x + width);
    Space(8.0f);
    // Rebuilt on each call, so a changed goal, language or palette shows at the next draw without
    // any cache to invalidate.
    const StatsPageModel m = stats_page_model(page.stats, page.engine.settings().weekly_goal, language, page.palette);
    if (m.empty) {
        Card(ui, [&] {
            Space(12.0f);
            CentredWrappedLabel(ui, 15, page.palette.text_weak, texts::kStatsEmpty(language));
            Space(12.0f);
        });
    } else {
        TodayAndWeek(ui, m, language);
        Space(kBetweenCards);
        Streak(ui, m, language);
        Space(kBetweenCards);
        LastSevenDays(ui, m, language);
        // The gap belongs to the optional card, so leaving the card out does not leave a double
        // gap.
        if (!m.intentions.empty()) {
            Space(kBetweenCards);
            WorkedOn(ui, m, language);
        }
        Space(kBetweenCards);
        AllTime(ui, m, language);
        Space(16.0f);
    }
    ImGui::PopID();
}

}  // namespace fernlark

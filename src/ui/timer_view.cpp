/*
 * Draws the timer page from top to bottom and turns clicks and edits into actions queued in
 * page.actions. show_timer_page reads the engine's state once and hands it to helpers that draw at
 * the cursor and leave it below their part, so the order of the calls is the layout. Parts placed
 * by hand move the cursor freely and close with end_row, which reserves the space they took.
 * Wording and geometry come from the timer_layout functions, while the ring's sweep lives in the
 * shared animation store between frames.
 */
#include "ui/timer_view.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

#include "model/phase_length.hpp"
#include "stats/local_time.hpp"
#include "stats/weeks.hpp"
#include "text/format.hpp"
#include "text/text.hpp"
#include "text/texts.hpp"
#include "ui/accessible.hpp"
#include "ui/timer_layout.hpp"

namespace fernlark {
namespace {

// The stroke straddles the radius, 5 px to each side. draw_ring keeps the radius 10 px inside the
// dial's item, so 5 px stay free around the ring.
constexpr float kRingStroke = 10.0f;
constexpr float kRingSeconds = 0.25f;
// Countdown steps (and anything below 1 % of the ring, 3.6°) are drawn at
// once: only jumps (reset, skip, undo, a new phase) sweep.
constexpr float kRingJump = 1.0f / 100.0f;
constexpr float kControlRowHeight = 52.0f;
constexpr float kPrimaryHeight = 52.0f;

// A row that spans `width`: the caller places its parts, then the row ends
// at the tallest of them.
void end_row(ImVec2 start, float width, float height) {
    // The cursor stands wherever the last part left it. Going back to the start and submitting one
    // item of the full size makes the next widget begin below the row, and lets the window count
    // the row's height.
    ImGui::SetCursorScreenPos(start);
    ImGui::Dummy(ImVec2(width, height));
}

void draw_header(PageContext& page, const TimerState& state) {
    const Ui ui = page.ui();
    CentredLabel(ui, 22, page.palette.text, timer_title(state, page.language), true);
    std::string ends;
    // Only the Running alternative is asked for an end time. Otherwise ends stays empty, and the
    // subtitle does not use it.
    if (const auto* running = std::get_if<Running>(&state.status)) ends = format_local_hh_mm(running->end);
    CentredLabel(ui, 14, page.palette.text_weak, timer_subtitle(state, page.language, ends));
}

void draw_dial_text(PageContext& page, ImDrawList* list, ImVec2 centre, float diameter, const DialText& dial) {
    // The face may be baked larger than the size drawn: every metric scales.
    const DialFace face = page.fonts.dial(dial_text_px(diameter));
    ImFont* font = face.font;
    const float scale = face.scale();
    // Centre the ink of the digits on the centre, whatever the font's line gap.
    const ImFontGlyph* zero = font->FindGlyphNoFallback('0');
    // Y0 and Y1 are the top and bottom of the zero's ink, measured from the top of the line. With
    // ink from 8 to 40 at scale 0.5 the middle is 12, so the text starts 12 px above the centre. A
    // font without a zero falls back to half its size.
    const float ink_middle = zero ? (zero->Y0 + zero->Y1) * 0.5f * scale : face.size * 0.5f;
    const float top = std::floor(centre.y - ink_middle + 0.5f);
    const ImU32 colour = ImGui::GetColorU32(page.palette.text);
    auto advance = [font, scale](char c) { return font->GetCharAdvance(static_cast<ImWchar>(c)) * scale; };
    // Whole minutes are drawn as one string in the font's own spacing, since they change too
    // seldom for shifting digits to disturb.
    if (!dial.tabular) {
        const char* begin = dial.text.data();
        const char* end = begin + dial.text.size();
        const float width = std::ceil(font->CalcTextSizeA(face.size, FLT_MAX, 0.0f, begin, end).x);
        list->AddText(font, face.size, ImVec2(std::floor(centre.x - width * 0.5f + 0.5f), top), colour, begin, end);
        return;
    }
    float digit = 0.0f;
    // The widest digit sets the cell, so the colon and the other digits stay put while the seconds
    // count down.
    for (char d = '0'; d <= '9'; ++d) digit = std::max(digit, advance(d));
    const CellLayout cells = tabular_cells(dial.text, digit, advance);
    const float left = centre.x - cells.total * 0.5f;
    for (std::size_t i = 0; i < cells.count; ++i) {
        const char c = dial.text[i];
        // A digit narrower than its cell is centred in it. Other characters have cells of their
        // own advance, so their offset is 0. The final x is rounded to a whole pixel to keep the
        // glyphs sharp.
        const float x = left + cells.left[i] + (cells.width[i] - advance(c)) * 0.5f;
        font->RenderChar(list, face.size, ImVec2(std::floor(x + 0.5f), top), colour, static_cast<ImWchar>(c));
    }
}

void draw_ring(PageContext& page, const TimerState& state, float width) {
    const float diameter = ring_diameter(width);
    const float x0 = ImGui::GetCursorPosX();
    ImGui::SetCursorPosX(x0 + (width - diameter) * 0.5f);
    const ImVec2 min = ImGui::GetCursorScreenPos();
    // This item stands for the dial in the rectangle and visibility queries below, so no other
    // item may be submitted before them.
    ImGui::Dummy(ImVec2(diameter, diameter));

    const TimerSettings& settings = page.engine.settings();
    const double remaining = displayed_remaining_seconds(state, settings, page.engine.now());
    const float radius = diameter * 0.5f - 10.0f;
    // Stored before the visibility test, so it is current even while the dial is scrolled out of
    // view.
    page.dial_radius = radius;
    // The arc follows the countdown in steps (a displayed second, or a pixel
    // of the ring in whole minutes), so it changes only when a frame is due.
    const double phase = phase_seconds(state, settings);
    const double step = dial_step_seconds(counts_whole_minutes(state, settings), phase, radius);
    const float target = ring_fraction(stepped_remaining(remaining, step), phase);
    const DialText dial = dial_text(state, settings, remaining, page.language);
    if (AccessibleNode* time = AccessibleLabel(remaining_in_words(page.language, dial.spoken_seconds),
                                               ImGui::GetItemRectMin(), ImGui::GetItemRectMax(), "##time")) {
        // The node takes a key and not the text itself, so the ticking seconds do not count as a
        // change worth announcing on each frame.
        time->announce = time_announcement(state, remaining);
    }
    // A step or two of the countdown is no jump, however short the phase.
    const float jump = std::max(kRingJump, static_cast<float>(2.5 * step / std::max(phase, 1e-9)));
    // The animation is asked even when the dial is out of view, so it does not fall behind the
    // countdown. In a 60 s phase with steps of one second the threshold is 2.5 / 60, about 0.042,
    // so a tick of 0.017 is drawn at once although it is above 1 %. In a phase of 1500 s the 1 %
    // is the larger and applies.
    const float drawn = std::clamp(
        animation_store().animate_value(ImGui::GetID("##dial"), target, kRingSeconds, ImGui::GetTime(), jump), 0.0f, 1.0f);
    if (!ImGui::IsItemVisible()) return;

    ImDrawList* list = ImGui::GetWindowDrawList();
    const ImVec2 centre(min.x + diameter * 0.5f, min.y + diameter * 0.5f);
    const ImU32 colour = phase_colour(page.palette, state.phase);
    // The disc ends 4 px outside the radius, under the stroke's outer edge at 5 px, so no gap
    // shows between card and ring.
    list->AddCircleFilled(centre, radius + 4.0f, ImGui::GetColorU32(page.palette.card), 96);

    RingPoints points;
    // The same buffer is filled again for the arc below. That works because AddPolyline turns the
    // points into vertices before it returns.
    const std::size_t track = ring_track_points(centre, radius, points);
    // The last point repeats the first: a closed outline over the others
    // joins cleanly at twelve o'clock.
    list->AddPolyline(points.data(), static_cast<int>(track - 1),
                      ImGui::GetColorU32(fade(colour, fade_factors(page.palette.dark).dial_track)), ImDrawFlags_Closed,
                      kRingStroke);
    const std::size_t arc = ring_arc_points(centre, radius, drawn, points);
    if (arc > 0) {
        const ImU32 full = ImGui::GetColorU32(colour);
        list->AddPolyline(points.data(), static_cast<int>(arc), full, ImDrawFlags_None, kRingStroke);
        // A polyline ends squarely. Discs half a stroke in radius at the first and last point give
        // the arc round ends.
        list->AddCircleFilled(points[0], kRingStroke * 0.5f, full, 16);
        list->AddCircleFilled(points[arc - 1], kRingStroke * 0.5f, full, 16);
    }
    draw_dial_text(page, list, centre, diameter, dial);
}

void draw_intention(PageContext& page, const TimerState& state, float width) {
    // The field follows the ring but stops at 280 px: a 400 px column has a 300 px ring and a 280
    // px field, a 300 px column has 260 px for both.
    const float field = std::min(ring_diameter(width), 280.0f);
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (width - field) * 0.5f);
    const FieldEvents events = IntentionField(page.ui(), page.intention, field, page.language);
    // Without a text from update_intention nothing is queued, so a frame in which it finds nothing
    // to send leaves the actions alone.
    if (auto text = update_intention(page.intention, events, state.intention)) {
        page.actions.push_back(SetIntention{std::move(*text)});
    }
}

void draw_controls(PageContext& page, const TimerState& state, float width) {
    const Ui ui = page.ui();
    const char* reset = texts::kReset(page.language);
    const char* skip = texts::kSkip(page.language);
    const char* primary = primary_label(state, page.language);
    // The same font and formula as in SecondaryButton, which sizes itself. The two must agree, or
    // the buttons would no longer stand where this row places them.
    auto secondary_width = [&](const char* label) { return std::max(76.0f, text_size(page.fonts.get(14), label).x + 8.0f); };
    const float reset_width = secondary_width(reset);
    const float skip_width = secondary_width(skip);
    // The primary label is measured at 17 px and strong, as the look below draws it; otherwise the
    // narrowest button could be too small for its text.
    const ControlRow row = control_row(width, reset_width, skip_width, text_size(page.fonts.get(17), primary, true).x);

    const ImVec2 start = ImGui::GetCursorScreenPos();
    float x = start.x + row.gap;
    // x is captured by reference, so each call uses the position reached so far. A 40 px button
    // starts 6 px down in the 52 px row, the primary button at the top.
    auto place = [&](float height) { ImGui::SetCursorScreenPos(ImVec2(x, start.y + std::floor((kControlRowHeight - height) * 0.5f))); };
    constexpr float kBetween = 8.0f + 12.0f;

    const bool can_reset = reset_enabled(state);
    place(40.0f);
    // The click is only queued. The state does not change during the frame, so the labels and
    // colours drawn after it still match what was clicked.
    if (SecondaryButton(ui, reset, can_reset)) page.actions.emplace_back(std::in_place_type<Reset>);
    if (can_reset) AccessibleDescribe(texts::kResetTooltip(page.language));
    // IsItemHovered asks about the last item, so it has to come before the next button is
    // submitted.
    if (can_reset && ImGui::IsItemHovered()) Tooltip(texts::kResetTooltip(page.language));
    x += reset_width + kBetween;

    place(kPrimaryHeight);
    ButtonLook look;
    look.fill = phase_colour(page.palette, state.phase);
    // Half the button's height, which makes its ends semicircles.
    look.rounding = 26.0f;
    look.px = 17;
    look.label_colour = kWhite;
    look.strong = true;
    // The id is fixed while the label switches between starting, pausing and resuming. An id made
    // from the label would change with it, and ImGui would take it for another button.
    if (PaintedButton(ui, "##primary", primary, ImVec2(row.primary_width, kPrimaryHeight), look)) {
        page.actions.emplace_back(std::in_place_type<Toggle>);
    }
    AccessibleItem(AccessibleRole::PushButton, primary);
    if (ImGui::IsItemHovered()) {
        ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        Tooltip(texts::kPrimaryTooltip(page.language));
    }
    x += row.primary_width + kBetween;

    place(40.0f);
    if (SecondaryButton(ui, skip, true)) page.actions.emplace_back(std::in_place_type<Skip>);
    AccessibleDescribe(texts::kSkipTooltip(page.language));
    if (ImGui::IsItemHovered()) Tooltip(texts::kSkipTooltip(page.language));

    end_row(start, width, kControlRowHeight);
}

// A label at the left and a link at the right edge, centred on one line.
void notice_row(PageContext& page, const char* label, const char* link, ImU32 link_colour, TimerAction action,
                const char* tooltip = nullptr) {
    const Ui ui = page.ui();
    const ImVec2 start = ImGui::GetCursorScreenPos();
    const float width = available_width();
    ImFont* font = page.fonts.get(14);
    const ImVec2 link_size = text_size(font, link, true);
    // Height and width of the link repeat LinkButton's own numbers, 2 px and 8 px more than the
    // text and at least 18 px high. They are needed here before the link exists, to centre it and
    // to bring it to the right edge.
    const float link_height = std::max(18.0f, link_size.y + 2.0f);
    const float height = std::max(font->FontSize, link_height);
    // With a 14 px font the row is 18 px high, as the link is, and the label starts 2 px down.
    const ImVec2 at(start.x, start.y + std::floor((height - font->FontSize) * 0.5f));
    draw_text(ImGui::GetWindowDrawList(), font, at, page.palette.text, label);
    // Text painted into the draw list is no item, so its rectangle is passed on for screen readers
    // by hand.
    AccessibleLabel(label, at, ImVec2(at.x + text_size(font, label).x, at.y + font->FontSize));
    ImGui::SetCursorScreenPos(ImVec2(start.x + width - (link_size.x + 8.0f), start.y + std::floor((height - link_height) * 0.5f)));
    if (LinkButton(ui, link, link_colour)) page.actions.push_back(std::move(action));
    if (tooltip && ImGui::IsItemHovered()) Tooltip(tooltip);
    end_row(start, width, height);
}

void draw_notice(PageContext& page) {
    const Engine& engine = page.engine;
    const FadeFactors fades = fade_factors(page.palette.dark);
    // An undo wins over the offer of extra focus, so at most one notice shows. The pointer is
    // tested as well, because its kind is read next.
    if (engine.can_undo() && engine.undo()) {
        const char* label = engine.undo()->kind == UndoKind::Skip ? texts::kSessionSkipped(page.language)
                                                                  : texts::kTimerReset(page.language);
        TintedPanel(fade(page.palette.text_weak, fades.undo_panel), [&] {
            notice_row(page, label, texts::kUndo(page.language), page.palette.text, Undo{}, texts::kUndoTooltip(page.language));
        });
    } else if (engine.extension_on_offer()) {
        // notice_row only borrows the characters, so the string is kept in this scope until the
        // panel is drawn.
        const std::string link = fill(texts::kInTheFlow(page.language), {std::to_string(kExtensionMinutes)});
        TintedPanel(fade(page.palette.accent, fades.extension_panel), [&] {
            notice_row(page, texts::kExtraFocus(page.language), link.c_str(), page.palette.accent_text, Extend{});
        });
    }
}

void draw_cycle_dots(PageContext& page, const TimerState& state, ImVec2 origin) {
    ImDrawList* list = ImGui::GetWindowDrawList();
    const ImU32 accent = ImGui::GetColorU32(page.palette.accent);
    const ImU32 to_come = ImGui::GetColorU32(fade(page.palette.accent, fade_factors(page.palette.dark).dot_to_come));
    for (std::uint32_t k = 1; k <= 4; ++k) {
        // Dots are 14 px wide and 8 px apart, which puts their centres 7, 29, 51 and 73 px from
        // the origin.
        const ImVec2 c(origin.x + (k - 1) * (14.0f + 8.0f) + 7.0f, origin.y + 7.0f);
        switch (cycle_dot(state.cycle_index, state.phase, k)) {
            case DotState::Done: list->AddCircleFilled(c, 5.0f, accent, 20); break;
            // The current session is an outline: a 2 px stroke around a radius of 4.5, slightly
            // larger than the filled dots so that it does not look smaller.
            case DotState::Current: list->AddCircle(c, 4.5f, accent, 20, 2.0f); break;
            case DotState::ToCome: list->AddCircleFilled(c, 5.0f, to_come, 20); break;
        }
    }
}

void draw_day_and_week(PageContext& page, const TimerState& state) {
    const Ui ui = page.ui();
    Card(ui, [&] {
        const float width = available_width();
        ImDrawList* list = ImGui::GetWindowDrawList();

        // Today, with the cycle dots at the right.
        const ImVec2 start = ImGui::GetCursorScreenPos();
        // The group turns both labels into one item, so the size read after it is the height of
        // the two lines together.
        ImGui::BeginGroup();
        Label(ui, 13, page.palette.text_weak, texts::kToday(page.language), true);
        Label(ui, 15, page.palette.text, day_summary(page.language, today_sessions(page.stats), today_minutes(page.stats)));
        ImGui::EndGroup();
        const float height = std::max(ImGui::GetItemRectSize().y, 14.0f);
        // The full extent of the four dots, 80 px. It has to match the spacing in draw_cycle_dots
        // for the last dot to end at the right edge.
        constexpr float kDotsWidth = 4 * 14.0f + 3 * 8.0f;
        draw_cycle_dots(page, state, ImVec2(start.x + width - kDotsWidth, start.y + std::floor((height - 14.0f) * 0.5f)));
        end_row(start, width, height);

        Space(10.0f);

        // This week against the goal.
        const std::uint32_t week = this_week_sessions(page.stats);
        const std::uint32_t goal = page.engine.settings().weekly_goal;
        const ImVec2 row = ImGui::GetCursorScreenPos();
        ImFont* font = page.fonts.get(13);
        draw_text(list, font, row, page.palette.text_weak, texts::kThisWeek(page.language), true);
        AccessibleLabel(texts::kThisWeek(page.language), row, ImVec2(row.x + text_size(font, texts::kThisWeek(page.language), true).x, row.y + font->FontSize));
        const std::string count = week_count(page.language, week, goal);
        const ImVec2 count_at(row.x + width - text_size(font, count).x, row.y);
        draw_text(list, font, count_at, page.palette.text_weak, count);
        AccessibleLabel(count, count_at, ImVec2(row.x + width, row.y + font->FontSize), "##week count");
        // Both texts of this line were only painted, so the row's height is reserved here.
        end_row(row, width, font->FontSize);

        Space(4.0f);
        ProgressBar(ui, week_fraction(week, goal), page.palette.rest);
    });
}

}  // namespace

void show_timer_page(PageContext& page, float width) {
    // A reference is enough, since actions are queued and not carried out here: the parts below
    // all show the same state.
    const TimerState& state = page.engine.state();
    // Keeps ids such as "##dial" and "##primary" apart from equal names elsewhere in the window.
    // The matching PopID must be reached on every way out.
    ImGui::PushID("timer");
    Space(8.0f);
    draw_header(page, state);
    Space(18.0f);
    draw_ring(page, state, width);
    Space(14.0f);
    draw_intention(page, state, width);
    Space(18.0f);
    draw_controls(page, state, width);
    Space(10.0f);
    draw_notice(page);
    Space(8.0f);
    draw_day_and_week(page, state);
    Space(16.0f);
    ImGui::PopID();
}

}  // namespace fernlark

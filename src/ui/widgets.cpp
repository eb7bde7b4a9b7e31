/*
 * Builds the program's labels, frames, buttons, switches and sliders on Dear ImGui. The
 * interactive ones submit an invisible item, add requests from screen readers and the keyboard to
 * the mouse's, and then paint over the item's rectangle. Item queries refer to the last item
 * submitted, so the order of calls matters throughout. Values belong to the caller, while the
 * switch's movement is kept in the shared animation store. Layout and painting both rely on
 * text_size, so a change there moves them together.
 */
#include "ui/widgets.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

#include "text/text.hpp"
#include "text/texts.hpp"
#include "ui/accessible.hpp"
#include "ui/animation.hpp"
#include "ui/keyboard_focus.hpp"

namespace fernlark {
namespace {

constexpr float kSwitchWidth = 44.0f;
constexpr float kSwitchHeight = 24.0f;
constexpr float kSwitchSeconds = 1.0f / 12.0f;
// The height of the slider's hit area and the least height of a link. The slider's handle takes
// its radius from it too.
constexpr float kInteractHeight = 18.0f;

// Colours painted straight into the draw list still fade with disabled widgets.
ImU32 styled(ImU32 colour) { return colour == 0 ? 0 : ImGui::GetColorU32(colour); }

void hand_cursor_when_hovered() {
    if (ImGui::IsItemHovered()) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
}

// An identity from a text that may be empty (an empty range would make
// Dear ImGui read up to a terminator).
void push_id(std::string_view text) {
    if (text.empty()) {
        ImGui::PushID("##empty");
    } else {
        ImGui::PushID(text.data(), text.data() + text.size());
    }
}

// Reserves an exactly sized item at the cursor.
ImRect reserve(ImVec2 size, ImGuiID id = 0) {
    const ImVec2 pos = ImGui::GetCursorScreenPos();
    const ImRect bb(pos, ImVec2(pos.x + size.x, pos.y + size.y));
    // ItemSize moves the cursor on and ItemAdd makes this the last item, which queries and
    // enclosing groups then see. The result of ItemAdd is ignored, so callers test visibility
    // themselves before painting.
    ImGui::ItemSize(size);
    ImGui::ItemAdd(bb, id);
    return bb;
}

}  // namespace

// ---- Layout ------------------------------------------------------------------

void Space(float px) { ImGui::SetCursorPosY(ImGui::GetCursorPosY() + px); }

float available_width() { return ImGui::GetContentRegionAvail().x; }

// Moves the window's right edge to the screen position right for as long as the object lives. Both
// rectangles are changed, so that wrapped text and available_width() end at the same place. Nested
// edges must end in reverse order, each in the window it began in, because each puts back what it
// found.
RightEdge::RightEdge(float right) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    work_ = window->WorkRect.Max.x;
    content_ = window->ContentRegionRect.Max.x;
    window->WorkRect.Max.x = right;
    window->ContentRegionRect.Max.x = right;
}

RightEdge::~RightEdge() {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    window->WorkRect.Max.x = work_;
    window->ContentRegionRect.Max.x = content_;
}

// ---- Text --------------------------------------------------------------------

ImVec2 text_size(ImFont* font, std::string_view text, bool strong) {
    // An empty text still has the height of a line, so a row does not collapse when its text is
    // missing.
    if (text.empty()) return ImVec2(0.0f, font->FontSize);
    ImVec2 size = font->CalcTextSizeA(font->FontSize, FLT_MAX, 0.0f, text.data(), text.data() + text.size());
    // Widths are whole pixels, and strong text needs one more for its second copy: 10.3 becomes
    // 11, or 12 when strong.
    size.x = std::ceil(size.x) + (strong ? 1.0f : 0.0f);
    size.y = font->FontSize;
    return size;
}

void draw_text(ImDrawList* list, ImFont* font, ImVec2 pos, ImU32 colour, std::string_view text, bool strong) {
    if (text.empty()) return;  // a default view has no data pointer at all
    const char* begin = text.data();
    const char* end = begin + text.size();
    const ImU32 c = styled(colour);
    list->AddText(font, font->FontSize, pos, c, begin, end);
    // Strong text is the same text drawn again 1 px to the right, so no bold font is needed.
    if (strong) list->AddText(font, font->FontSize, ImVec2(pos.x + 1.0f, pos.y), c, begin, end);
}

void Label(const Ui& ui, int px, ImU32 colour, std::string_view text, bool strong) {
    ImFont* font = ui.fonts.get(px);
    const ImRect bb = reserve(text_size(font, text, strong));
    // Space and the screen reader's label are dealt with first; a label scrolled out of view skips
    // only the painting.
    AccessibleLabel(text, bb.Min, bb.Max);
    if (ImGui::IsRectVisible(bb.Min, bb.Max)) {
        draw_text(ImGui::GetWindowDrawList(), font, bb.Min, colour, text, strong);
    }
}

void CentredLabel(const Ui& ui, int px, ImU32 colour, std::string_view text, bool strong) {
    const float width = text_size(ui.fonts.get(px), text, strong).x;
    const float room = available_width();
    // A text wider than the room starts at the cursor, so that its beginning stays visible.
    if (room > width) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::floor((room - width) * 0.5f));
    Label(ui, px, colour, text, strong);
}

void WrappedLabel(const Ui& ui, int px, ImU32 colour, std::string_view text) {
    // A space keeps the height of one line and gives ImGui a valid pointer, which an empty view
    // may lack.
    if (text.empty()) text = " ";
    ImGui::PushFont(ui.fonts.get(px));
    ImGui::PushStyleColor(ImGuiCol_Text, colour);
    // Zero means wrapping at the window's right edge, which a RightEdge may have moved in.
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    AccessibleLabel(text, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
    ImGui::PopFont();
}

void Tooltip(std::string_view text) {
    if (text.empty()) return;
    const ImGuiStyle& style = ImGui::GetStyle();
    // As wide as the text wants, but never wider than the window allows: the
    // toolkit then keeps the whole tooltip inside the window.
    const float room = ImGui::GetIO().DisplaySize.x - 2.0f * (style.DisplaySafeAreaPadding.x + style.WindowPadding.x) - 2.0f;
    const float natural = ImGui::CalcTextSize(text.data(), text.data() + text.size()).x;
    ImGui::BeginTooltip();
    // The wrap position counts from the window's left side, so the cursor's x is added. The extra
    // pixel keeps rounding from wrapping the last word, and the lower limit of 1 covers a window
    // with no room at all.
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + std::max(1.0f, std::min(natural + 1.0f, room)));
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    ImGui::PopTextWrapPos();
    ImGui::EndTooltip();
}

// ---- Frames ------------------------------------------------------------------

FilledFrame::FilledFrame(ImU32 fill, float rounding, ImVec2 margin)
    : splitter_(IM_NEW(ImDrawListSplitter)()),
      start_(ImGui::GetCursorScreenPos()),
      width_(available_width()),
      fill_(fill),
      rounding_(rounding),
      margin_(margin) {
    ImDrawList* list = ImGui::GetWindowDrawList();
    // The fill must lie behind the content, but its height is known only at the end. The content
    // therefore goes into channel 1, and the destructor paints the fill into channel 0.
    splitter_->Split(list, 2);
    splitter_->SetCurrentChannel(list, 1);
    ImGui::SetCursorScreenPos(ImVec2(start_.x + margin_.x, start_.y + margin_.y));
    ImGui::BeginGroup();
    // The content's right edge moves in by the margin, so wrapped texts and full-width widgets
    // inside stop there.
    edge_.emplace(start_.x + width_ - margin_.x);
}

FilledFrame::~FilledFrame() {
    // Reset by hand, because the member would otherwise end only after this body, with the
    // narrowed edge still in force while the frame reserves its space.
    edge_.reset();
    ImGui::EndGroup();
    // With a start at 100 and a margin of 12, content down to 150 puts the bottom at 162. Without
    // content the max gives 112, so the frame is still two margins high.
    const float bottom = std::max(ImGui::GetItemRectMax().y, start_.y + margin_.y) + margin_.y;
    ImDrawList* list = ImGui::GetWindowDrawList();
    splitter_->SetCurrentChannel(list, 0);
    list->AddRectFilled(start_, ImVec2(start_.x + width_, bottom), styled(fill_), rounding_);
    // Merging puts channel 0 before channel 1 in drawing order. It has to happen before the
    // splitter is deleted, since the splitter holds the channels.
    splitter_->Merge(list);
    IM_DELETE(splitter_);
    // Reserves the whole frame, margins included, as one item; the group inside covered only the
    // content.
    ImGui::SetCursorScreenPos(start_);
    ImGui::Dummy(ImVec2(width_, bottom - start_.y));
}

// ---- Buttons -----------------------------------------------------------------

bool PaintedButton(const Ui& ui, const char* id, std::string_view label, ImVec2 size, const ButtonLook& look) {
    // A mouse click and a screen reader's request count alike, and a key press is added below.
    bool clicked = ImGui::InvisibleButton(id, size) || AccessibleClicked();
    const ImGuiID item = ImGui::GetItemID();
    KeyboardFocus& keys = keyboard_focus();
    // add stands first in the condition, so the button is registered for keyboard focus on each
    // frame and not only when pressed.
    if (keys.add(item, FocusKind::Control) && keys.activated(item)) clicked = true;
    const ImRect bb(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    // Returns clicked and not false, because a reader's request or a key can reach a button that
    // is scrolled out of view.
    if (!ImGui::IsItemVisible()) return clicked;
    draw_focus_ring(item, bb.Min, bb.Max, look.rounding);
    ImDrawList* list = ImGui::GetWindowDrawList();
    // A colour of 0 means none, so a look can leave out the fill, the outline or both.
    if (look.fill) list->AddRectFilled(bb.Min, bb.Max, styled(look.fill), look.rounding);
    if (look.outline) list->AddRect(bb.Min, bb.Max, styled(look.outline), look.rounding, 0, 1.0f);
    ImFont* font = ui.fonts.get(look.px);
    const ImVec2 text = text_size(font, label, look.strong);
    // Rounded down to whole pixels, so that the label stays sharp when the space left over is odd.
    const ImVec2 pos(std::floor(bb.Min.x + (size.x - text.x) * 0.5f), std::floor(bb.Min.y + (size.y - text.y) * 0.5f));
    draw_text(list, font, pos, look.label_colour, label, look.strong);
    return clicked;
}

void SectionHeading(const Ui& ui, ImU32 colour, std::string_view text) {
    Space(6.0f);
    Label(ui, 13, colour, text, true);
    Space(2.0f);
}

bool SecondaryButton(const Ui& ui, std::string_view label, bool enabled) {
    const ImVec2 text = text_size(ui.fonts.get(14), label);
    // draw_controls repeats this width to lay out its row, so the two have to be changed together.
    const ImVec2 size(std::max(76.0f, text.x + 8.0f), std::max(40.0f, text.y + 2.0f));
    ButtonLook look;
    look.fill = ui.palette.card;
    look.outline = ui.palette.border;
    look.rounding = 20.0f;
    look.px = 14;
    look.label_colour = ui.palette.text;
    // The label is the id, so two of these buttons with equal labels need different ids around
    // them.
    push_id(label);
    if (!enabled) ImGui::BeginDisabled();
    const bool clicked = PaintedButton(ui, "##secondary", label, size, look);
    AccessibleItem(AccessibleRole::PushButton, label);
    if (!enabled) ImGui::EndDisabled();
    ImGui::PopID();
    if (enabled) hand_cursor_when_hovered();
    // PaintedButton also takes clicks from readers and keys, so a disabled button has its result
    // held back here as well as by BeginDisabled.
    return clicked && enabled;
}

bool LinkButton(const Ui& ui, std::string_view text, ImU32 colour) {
    const ImVec2 t = text_size(ui.fonts.get(14), text, true);
    ButtonLook look;
    look.px = 14;
    look.label_colour = colour;
    look.strong = true;
    push_id(text);
    // notice_row relies on these margins to place the link at the right edge.
    const bool clicked = PaintedButton(ui, "##link", text, ImVec2(t.x + 8.0f, std::max(kInteractHeight, t.y + 2.0f)), look);
    AccessibleItem(AccessibleRole::Link, text);
    ImGui::PopID();
    hand_cursor_when_hovered();
    return clicked;
}

// ---- Progress bar ------------------------------------------------------------

float progress_bar_width(double fraction, float full) {
    if (!(fraction > 0.0)) return 0.0f;
    const double f = std::min(fraction, 1.0);
    // A bar is at least 8 px wide, twice its rounding, so that its round ends keep their shape: 1
    // % of 300 px is 3 px and is drawn as 8. A full width below 8 px wins over that minimum.
    return std::min(full, std::max(static_cast<float>(f * full), 8.0f));
}

void ProgressBar(const Ui& ui, double fraction, ImU32 colour) {
    const float width = available_width();
    const ImRect bb = reserve(ImVec2(width, 8.0f), ImGui::GetID("##progress"));
    if (!ImGui::IsRectVisible(bb.Min, bb.Max)) return;
    ImDrawList* list = ImGui::GetWindowDrawList();
    const float rounding = 4.0f;
    list->AddRectFilled(bb.Min, bb.Max, styled(fade(colour, fade_factors(ui.palette.dark).progress_track)), rounding);
    const float bar = progress_bar_width(fraction, width);
    if (bar > 0.0f) list->AddRectFilled(bb.Min, ImVec2(bb.Min.x + bar, bb.Max.y), styled(colour), rounding);
}

// ---- Switches ----------------------------------------------------------------

ImU32 switch_track_colour(const Palette& palette, float t) {
    return blend(widget_fills(palette.dark).switch_off, palette.rest, t);
}

bool ToggleSwitch(const Ui& ui, bool& value) {
    bool clicked = ImGui::InvisibleButton("##switch", ImVec2(kSwitchWidth, kSwitchHeight)) || AccessibleClicked();
    const ImGuiID id = ImGui::GetItemID();
    KeyboardFocus& keys = keyboard_focus();
    if (keys.add(id, FocusKind::Control) && keys.activated(id)) clicked = true;
    // The value changes before the animation is asked, so the knob sets off in the same frame as
    // the click.
    if (clicked) value = !value;
    hand_cursor_when_hovered();
    // Asked before the visibility test, so a switch out of view still follows its value.
    const float p = animation_store().animate_bool(id, value, kSwitchSeconds, ImGui::GetTime());
    if (!ImGui::IsItemVisible()) return clicked;
    const float t = std::clamp(switch_position(p, value), 0.0f, 1.0f);
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    ImDrawList* list = ImGui::GetWindowDrawList();
    draw_focus_ring(id, min, max, kSwitchHeight * 0.5f);
    list->AddRectFilled(min, max, styled(switch_track_colour(ui.palette, t)), kSwitchHeight * 0.5f);
    const float radius = kSwitchHeight * 0.5f - 3.0f;
    const float inset = kSwitchHeight * 0.5f;
    // The knob's centre runs from 12 to 32 px, a way of 44 - 24 = 20 px; at t = 0.5 it stands at
    // 22. Its radius of 9 leaves 3 px of track around it.
    const ImVec2 knob(min.x + inset + t * (kSwitchWidth - 2.0f * inset), min.y + kSwitchHeight * 0.5f);
    list->AddCircleFilled(knob, radius, styled(kWhite), 24);
    return clicked;
}

bool ToggleRow(const Ui& ui, std::string_view title, std::optional<std::string_view> explanation, bool& value) {
    push_id(title);
    const ImVec2 start = ImGui::GetCursorScreenPos();
    const float width = available_width();
    // The text leaves 52 px free, the 44 px switch and 8 px between them.
    const float column = std::max(0.0f, width - 52.0f);
    ImGui::BeginGroup();
    {
        RightEdge edge(start.x + column);
        // The switch below takes the title as its name, so the painted title is muted here to keep
        // it from being reported twice.
        AccessibleMute switch_names_itself;
        WrappedLabel(ui, 15, ui.palette.text, title);
        if (explanation) WrappedLabel(ui, 12, ui.palette.text_weak, *explanation);
    }
    ImGui::EndGroup();
    // A short text leaves the row as high as the switch; a long one makes it taller, and the
    // switch is centred beside it.
    const float height = std::max(ImGui::GetItemRectSize().y, kSwitchHeight);
    ImGui::SetCursorScreenPos(ImVec2(start.x + width - kSwitchWidth, start.y + std::floor((height - kSwitchHeight) * 0.5f)));
    const bool changed = ToggleSwitch(ui, value);
    using namespace accessible_state;
    // Reported after ToggleSwitch has run, so the checked state already includes a click from this
    // frame.
    AccessibleItem(AccessibleRole::ToggleButton, title, kCheckable | (value ? kChecked : 0));
    if (explanation) AccessibleDescribe(*explanation);
    // The cursor goes back so that one item covers text and switch together, and the next row
    // starts below the taller of them.
    ImGui::SetCursorScreenPos(start);
    ImGui::Dummy(ImVec2(width, height));
    ImGui::PopID();
    return changed;
}

// ---- Slider ------------------------------------------------------------------

std::uint32_t slider_value(float t, std::uint32_t maximum) {
    // Also keeps maximum - 1 from wrapping round when maximum is 0.
    if (maximum <= 1) return 1;
    const double k = std::clamp(static_cast<double>(t), 0.0, 1.0);
    // Positions spread evenly over 1 to maximum and round to the nearest: with a maximum of 10, t
    // = 0.5 gives 5.5 and so 6.
    return static_cast<std::uint32_t>(std::lround(1.0 + k * static_cast<double>(maximum - 1)));
}

bool SliderRow(const Ui& ui, std::string_view label, std::uint32_t& value, std::uint32_t maximum,
               const SliderValueText& value_text) {
    push_id(label);
    const float width = available_width();
    const ImVec2 start = ImGui::GetCursorScreenPos();

    // The first line: label left, value text right (painted once the slider
    // has had its say).
    ImFont* label_font = ui.fonts.get(15);
    ImFont* amount_font = ui.fonts.get(14);
    const float line = std::max(label_font->FontSize, amount_font->FontSize);
    ImGui::Dummy(ImVec2(width, line));

    // The slider: an 8 px rail filled up to the handle.
    const float rail_width = std::max(1.0f, width - 16.0f);
    ImGui::InvisibleButton("##slider", ImVec2(rail_width, kInteractHeight));
    const ImGuiID slider = ImGui::GetItemID();
    KeyboardFocus& keys = keyboard_focus();
    keys.add(slider, FocusKind::Slider);
    const ImVec2 min = ImGui::GetItemRectMin();
    const float radius = kInteractHeight / 2.5f;
    // The handle's centre stays one radius, 18 / 2.5 = 7.2 px, inside the rail at both ends. A 300
    // px rail leaves a span of 285.6 px, and the mouse is measured on that same span.
    const float left = min.x + radius;
    const float span = std::max(1.0f, rail_width - 2.0f * radius);
    bool changed = false;
    // All three inputs go through here, so changed is set only by a new value and not by a drag
    // within the same step.
    auto take = [&](std::uint32_t next) {
        if (next != value) {
            value = next;
            changed = true;
        }
    };
    // The item stays active while the button is held, even with the mouse beyond the rail;
    // slider_value then keeps to the nearest end. A maximum of 0 allows no change.
    if (ImGui::IsItemActive() && maximum >= 1) take(slider_value((ImGui::GetIO().MousePos.x - left) / span, maximum));
    if (auto set = AccessibleValueRequest(); set && maximum >= 1) {
        // A reader sets the value as a drag would: whole numbers in range.
        take(static_cast<std::uint32_t>(std::clamp(std::lround(*set), 1L, static_cast<long>(maximum))));
    }
    if (const int steps = keys.steps(slider); steps != 0 && maximum >= 1) {
        // The arrow keys step by one.
        const std::uint32_t current = std::clamp<std::uint32_t>(value, 1, maximum);
        // A value out of range steps from the nearest end: 90 with a maximum of 60 goes down to
        // 59. However many steps are reported, the value moves by one.
        take(steps > 0 ? std::min(maximum, current + 1) : std::max<std::uint32_t>(1, current - 1));
    }
    // The slider is still the last item here and in the painting below, since draw-list calls
    // submit none.
    if (ImGui::IsItemHovered() || ImGui::IsItemActive()) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    AccessibleNode* accessible = AccessibleItem(AccessibleRole::Slider, label);

    ImDrawList* list = ImGui::GetWindowDrawList();
    draw_text(list, label_font, ImVec2(start.x, start.y + std::floor((line - label_font->FontSize) * 0.5f)), ui.palette.text, label);
    // Built after the input, so text and handle show the new value in the same frame. Calling an
    // empty function would throw, so it is tested first.
    const std::string amount = value_text ? value_text(value) : std::string();
    if (accessible) accessible->slider = {static_cast<double>(value), 1.0, static_cast<double>(maximum), 1.0, amount};
    const ImVec2 amount_size = text_size(amount_font, amount);
    draw_text(list, amount_font, ImVec2(start.x + width - amount_size.x, start.y + std::floor((line - amount_font->FontSize) * 0.5f)),
              ui.palette.text_weak, amount);

    // Limited for painting only; a value out of range is left as the caller gave it until the user
    // moves the slider.
    const std::uint32_t shown = std::clamp<std::uint32_t>(value, 1, std::max<std::uint32_t>(1, maximum));
    // With a maximum of 1 there is no distance to divide by, and the handle rests at the left.
    // With 60, a value of 30 gives 29 / 59, just under half.
    const float t = maximum > 1 ? static_cast<float>(shown - 1) / static_cast<float>(maximum - 1) : 0.0f;
    const WidgetFills fills = widget_fills(ui.palette.dark);
    const float centre_y = min.y + kInteractHeight * 0.5f;
    const ImVec2 rail_min(min.x, centre_y - 4.0f);
    const ImVec2 rail_max(min.x + rail_width, centre_y + 4.0f);
    const ImVec2 handle(left + t * span, centre_y);
    draw_focus_ring(slider, min, ImVec2(min.x + rail_width, min.y + kInteractHeight), kInteractHeight * 0.5f);
    list->AddRectFilled(rail_min, rail_max, styled(fills.rest), 4.0f);
    // Painted over the whole rail from its left end to the handle's centre. The handle comes last
    // and hides the end of the fill.
    list->AddRectFilled(rail_min, ImVec2(handle.x, rail_max.y), styled(ui.palette.accent), 4.0f);
    const ImU32 handle_fill = ImGui::IsItemActive() ? ui.palette.accent : (ImGui::IsItemHovered() ? fills.hovered : fills.rest);
    list->AddCircleFilled(handle, radius, styled(handle_fill), 24);
    list->AddCircle(handle, radius, styled(ui.palette.text), 24, 1.0f);
    ImGui::PopID();
    return changed;
}

bool SliderRow(const Ui& ui, std::string_view label, std::uint32_t& value, std::uint32_t maximum, Language language) {
    return SliderRow(ui, label, value, maximum,
                     [language](std::uint32_t minutes) { return fill(texts::kMinutes(language), {std::to_string(minutes)}); });
}

// ---- Statistics tile ---------------------------------------------------------

void StatTile(const Ui& ui, std::string_view value, ImU32 colour, std::string_view caption) {
    // The group makes value and caption one item, so a caller can place or measure the tile as a
    // whole.
    ImGui::BeginGroup();
    Label(ui, 26, colour, value, true);
    Label(ui, 12, ui.palette.text_weak, caption);
    ImGui::EndGroup();
}

}  // namespace fernlark

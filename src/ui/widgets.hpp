#pragma once
// The shared widgets the pages compose. Each is an immediate-mode function
// that lays itself out at the cursor, paints, and reports what happened.
#include <imgui.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "model/settings.hpp"
#include "ui/fonts.hpp"
#include "ui/palette.hpp"

struct ImDrawListSplitter;

namespace fernlark {

// What every widget draws with.
struct Ui {
    const Palette& palette;
    const Fonts& fonts;
};

// ---- Layout ------------------------------------------------------------------

// Vertical space of `px` on top of the spacing after the previous widget.
void Space(float px);

// Width from the cursor to the right edge of the current column.
float available_width();

// Limits the available width to end at `right` (screen x) for its lifetime,
// so that widgets which span "the available width" span a column or a frame.
class RightEdge {
public:
    explicit RightEdge(float right);
    ~RightEdge();
    RightEdge(const RightEdge&) = delete;
    RightEdge& operator=(const RightEdge&) = delete;

private:
    float work_ = 0.0f;
    float content_ = 0.0f;
};

// ---- Text --------------------------------------------------------------------

// Size of a single line; strong text is one pixel wider.
ImVec2 text_size(ImFont* font, std::string_view text, bool strong = false);
// Paints a single line at `pos` (top left). Strong text is painted twice, one
// pixel apart, since the font has no bold face.
void draw_text(ImDrawList* list, ImFont* font, ImVec2 pos, ImU32 colour, std::string_view text, bool strong = false);

// A single-line label at the cursor.
void Label(const Ui& ui, int px, ImU32 colour, std::string_view text, bool strong = false);
// The same, centred in the available width.
void CentredLabel(const Ui& ui, int px, ImU32 colour, std::string_view text, bool strong = false);
// A label that wraps at the right edge of the available width.
void WrappedLabel(const Ui& ui, int px, ImU32 colour, std::string_view text);

// A tooltip at the pointer that wraps to the window's width and stays inside it.
void Tooltip(std::string_view text);

// ---- Frames ------------------------------------------------------------------

// A box with a rounded fill around whatever is drawn while it exists. It spans
// the available width; the fill is painted behind the content once its
// height is known.
class FilledFrame {
public:
    FilledFrame(ImU32 fill, float rounding, ImVec2 margin);  // margin: x left/right, y top/bottom
    ~FilledFrame();
    FilledFrame(const FilledFrame&) = delete;
    FilledFrame& operator=(const FilledFrame&) = delete;

private:
    ImDrawListSplitter* splitter_;
    ImVec2 start_;
    float width_;
    ImU32 fill_;
    float rounding_;
    ImVec2 margin_;
    std::optional<RightEdge> edge_;
};

// `card` fill, corner radius 16, margin 16 on every side.
template <class Contents>
void Card(const Ui& ui, Contents&& contents) {
    FilledFrame frame(ui.palette.card, 16.0f, ImVec2(16.0f, 16.0f));
    contents();
}

// Any (faded) fill, corner radius 14, margin 14 left and right, 10 top and bottom.
template <class Contents>
void TintedPanel(ImU32 fill, Contents&& contents) {
    FilledFrame frame(fill, 14.0f, ImVec2(14.0f, 10.0f));
    contents();
}

// ---- Widgets -----------------------------------------------------------------

// 6 px of space, the text at 13 px strong, 2 px of space.
void SectionHeading(const Ui& ui, ImU32 colour, std::string_view text);

// A pill button of at least 76 × 40 with a `card` fill and a `border`
// outline. Returns true when clicked; disabled, it is greyed and inert.
bool SecondaryButton(const Ui& ui, std::string_view label, bool enabled = true);

// A frameless button showing the text at 14 px, strong.
bool LinkButton(const Ui& ui, std::string_view text, ImU32 colour);

// An 8 px high bar over the available width.
void ProgressBar(const Ui& ui, double fraction, ImU32 colour);

// Width of the bar for `fraction` of `full`: 0 when fraction ≤ 0, else at
// least 8 px and at most `full`.
float progress_bar_width(double fraction, float full);

// A 44 × 24 switch. Returns true when a click flipped `value` this frame.
bool ToggleSwitch(const Ui& ui, bool& value);

// Title (15 px) and optional explanation (12 px) at the left, a switch at the
// right. Returns true when the switch changed `value`.
bool ToggleRow(const Ui& ui, std::string_view title, std::optional<std::string_view> explanation, bool& value);

// The label (15 px) at the left and a value text (14 px) at the right, above
// a slider over 1..maximum. `value_text` makes the text for a value; it is
// asked after the slider has moved, so text and handle always agree.
// Returns true when the slider changed `value`.
using SliderValueText = std::function<std::string(std::uint32_t)>;
bool SliderRow(const Ui& ui, std::string_view label, std::uint32_t& value, std::uint32_t maximum,
               const SliderValueText& value_text);
// The same with "{} min" as the value text.
bool SliderRow(const Ui& ui, std::string_view label, std::uint32_t& value, std::uint32_t maximum, Language language);

// The value of a slider 1..maximum for a pointer at fraction t of the rail.
std::uint32_t slider_value(float t, std::uint32_t maximum);

// The value at 26 px strong over a 12 px caption.
void StatTile(const Ui& ui, std::string_view value, ImU32 colour, std::string_view caption);

// ---- Helpers for custom buttons ---------------------------------------------

struct ButtonLook {
    ImU32 fill = 0;
    ImU32 outline = 0;  // 0: none
    float rounding = 0.0f;
    int px = 14;
    ImU32 label_colour = 0;
    bool strong = false;
};

// A button of `size` painted with `look`, the label centred. Returns true
// when clicked (also by keyboard activation). Honours BeginDisabled().
bool PaintedButton(const Ui& ui, const char* id, std::string_view label, ImVec2 size, const ButtonLook& look);

// The switch's track colour for knob position t.
ImU32 switch_track_colour(const Palette& palette, float t);

}  // namespace fernlark

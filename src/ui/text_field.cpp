#include "ui/text_field.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/unicode.hpp"
#include "text/texts.hpp"
#include "ui/intention_field.hpp"
#include "ui/keyboard_focus.hpp"

namespace fernlark {
namespace {

// Stand-ins are taken from the top of the private-use area down; the field
// itself refuses private-use characters from the keyboard.
constexpr char32_t kStandInTop = 0xF8FF;
constexpr char32_t kStandInBottom = 0xE000;

bool is_private_use(long code) { return code >= 0xE000 && code <= 0xF8FF; }

bool field_can_hold(const Scalar& s) { return s.code > 0 && s.code <= 0xFFFF && !is_private_use(s.code); }

// Lives on the stack for one InputTextEx call, during which the callback reads it.
struct CallbackState {
    FieldText* field;
    std::size_t max_characters;
};

int field_callback(ImGuiInputTextCallbackData* data) {
    auto* state = static_cast<CallbackState*>(data->UserData);
    if (data->EventFlag == ImGuiInputTextFlags_CallbackCharFilter) {
        if (data->EventChar == static_cast<ImWchar>(kBeyondBmpMark)) {
            // The flag makes TextField show the hint; returning 1 tells ImGui to drop the
            // character.
            state->field->refused = true;
            return 1;
        }
        return 0;
    }
    // edit_limited_string gets the string itself as user data. `state` was read out above, so it
    // stays usable after the swap.
    data->UserData = &state->field->shown;
    return edit_limited_string(data, state->max_characters);
}

}  // namespace

void load_field_text(FieldText& field, std::string_view text) {
    field.original = std::string(text);
    field.shown.clear();
    field.stand_ins.clear();
    for (std::size_t pos = 0; pos < text.size();) {
        // The loop advances by `s.length`, so it relies on that being at least 1 even for broken
        // bytes.
        const Scalar s = scalar_at(text, pos);
        const std::string_view bytes = text.substr(pos, s.length);
        pos += s.length;
        if (field_can_hold(s)) {
            field.shown.append(bytes);
            continue;
        }
        auto same = std::find_if(field.stand_ins.begin(), field.stand_ins.end(),
                                 [&](const auto& entry) { return entry.second == bytes; });
        char32_t stand_in = U'\uFFFD';  // only when all 6 400 are taken
        if (same != field.stand_ins.end()) {
            stand_in = same->first;
        } else if (field.stand_ins.size() <= kStandInTop - kStandInBottom) {
            // The first distinct character gets U+F8FF, the second U+F8FE, and the 6,400th U+E000.
            stand_in = kStandInTop - static_cast<char32_t>(field.stand_ins.size());
            field.stand_ins.emplace_back(stand_in, std::string(bytes));
        }
        field.shown += utf8_of(stand_in);
    }
    field.loaded = field.shown;
}

std::string field_value(const FieldText& field) {
    // Also holds when the user typed something and removed it again, so the original bytes come
    // back unaltered.
    if (field.shown == field.loaded) return field.original;
    std::string out;
    out.reserve(field.shown.size());
    const std::string_view shown = field.shown;
    for (std::size_t pos = 0; pos < shown.size();) {
        const Scalar s = scalar_at(shown, pos);
        const std::string_view bytes = shown.substr(pos, s.length);
        pos += s.length;
        auto it = std::find_if(field.stand_ins.begin(), field.stand_ins.end(),
                               [&](const auto& entry) { return static_cast<long>(entry.first) == s.code; });
        out.append(it != field.stand_ins.end() ? std::string_view(it->second) : bytes);
    }
    return out;
}

FieldEvents TextField(const Ui& ui, const char* id, std::string& value, FieldText& field, const TextFieldStyle& style) {
    const ImGuiID item = ImGui::GetID(id);
    // Taken before Escape or the widget can end the edit; the read-back below needs it in the
    // frame where focus is lost.
    const bool was_active = ImGui::GetActiveID() == item;
    if (!was_active && field.original != value) load_field_text(field, value);
    // Escape leaves the field with its text (the toolkit would restore the
    // text from before the edit).
    if (was_active && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) ImGui::ClearActiveID();

    // Tab moved here, or Enter on the focused field: it takes the keyboard
    // from the next frame on (the toolkit focuses a field a frame later).
    KeyboardFocus& keys = keyboard_focus();
    keys.add(item, FocusKind::TextField);
    const bool enter = keys.activated(item) && !ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Space), false);
    // This targets the next widget submitted, so no other item may come between here and
    // InputTextEx.
    if (keys.take_field_request(item) || enter) ImGui::SetKeyboardFocusHere();

    const ImVec2 min = ImGui::GetCursorScreenPos();
    const ImVec2 max(min.x + style.size.x, min.y + style.size.y);
    ImDrawList* list = ImGui::GetWindowDrawList();
    // The fill is painted here so the text can be clipped inside the padding.
    list->AddRectFilled(min, max, ImGui::GetColorU32(ImGuiCol_FrameBg), ImGui::GetStyle().FrameRounding);
    // Transparent, so the widget does not paint its own fill over the one above.
    ImGui::PushStyleColor(ImGuiCol_FrameBg, IM_COL32(0, 0, 0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(style.padding_x, style.padding_y));
    ImGui::PushClipRect(ImVec2(min.x + style.padding_x, min.y), ImVec2(max.x - style.padding_x, max.y), true);
    CallbackState state{&field, style.max_characters};
    const ImGuiInputTextFlags flags = ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_CallbackResize |
                                      ImGuiInputTextFlags_CallbackEdit | ImGuiInputTextFlags_CallbackCharFilter;
    FieldEvents events;
    // ImGui wants the buffer size with the terminator, hence capacity plus 1: a capacity of 15 is
    // passed as 16. Longer text goes through the resize callback.
    events.enter_pressed = ImGui::InputTextEx(id, style.hint, field.shown.data(), static_cast<int>(field.shown.capacity()) + 1,
                                              style.size, flags, field_callback, &state);
    ImGui::PopClipRect();
    ImGui::PopStyleVar();
    ImGui::PopStyleColor();
    // The string may still count bytes past the end the field wrote.
    field.shown.resize(std::strlen(field.shown.c_str()));

    // These three ask about the last item, so they must come before anything else is submitted.
    events.gained_focus = ImGui::IsItemActivated();
    events.lost_focus = ImGui::IsItemDeactivated();
    events.has_focus = ImGui::IsItemActive();
    if (events.has_focus) keys.focus(item);
    if (!events.has_focus) draw_focus_ring(item, min, max, ImGui::GetStyle().FrameRounding);
    if (events.has_focus) {
        // The focus cue: the accent outline, inside the field.
        list->AddRect(ImVec2(min.x + 1.0f, min.y + 1.0f), ImVec2(max.x - 1.0f, max.y - 1.0f),
                      ImGui::GetColorU32(ui.palette.accent), ImGui::GetStyle().FrameRounding, 0, 2.0f);
    }
    // `was_active` includes the frame in which the field is left, so its last edit is not lost. An
    // idle field leaves `value` alone.
    if (events.has_focus || was_active) {
        std::string now = field_value(field);
        if (now != value) {
            value = std::move(now);
            events.changed = true;
        }
    }
    if (events.lost_focus) field.refused = false;
    if (field.refused) {
        ImFont* font = ui.fonts.get(12);
        const char* hint = texts::kCannotType(style.language);
        const float width = text_size(font, hint).x;
        // A hint that fits is centred: 80 px under a field of 100 starts 10 px in. A wider one
        // ends at the field's right edge and extends to the left.
        const float x = width <= style.size.x ? min.x + std::floor((style.size.x - width) * 0.5f) : max.x - width;
        draw_text(list, font, ImVec2(x, max.y + 1.0f), ui.palette.text_weak, hint);
    }
    return events;
}

}  // namespace fernlark

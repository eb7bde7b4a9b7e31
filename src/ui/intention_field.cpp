/*
 * Draws the intention's text field, limits its length and decides when an edit is handed over.
 * IntentionField draws and returns the field's events; update_intention turns such events into a
 * text to commit, or refreshes the buffer from the stored value. edit_limited_string is an ImGui
 * input callback that passes edits to limit_insertion, which shortens the inserted part before it
 * touches the text around it. Limits count Unicode scalars, while cursors are byte offsets into
 * UTF-8.
 */
#include "ui/intention_field.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "common/unicode.hpp"
#include "ui/accessible.hpp"
#include "text/texts.hpp"

namespace fernlark {
namespace {

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::optional<std::string> update_intention(IntentionBuffer& buffer, const FieldEvents& events,
                                            const std::optional<std::string>& stored) {
    std::optional<std::string> commit;
    if (events.gained_focus) buffer.editing = true;
    if (events.lost_focus || (events.has_focus && events.enter_pressed)) {
        // Enter clears editing, so losing focus afterwards does not commit a second time.
        if (buffer.editing) {
            buffer.editing = false;
            commit = buffer.text;
        }
    }
    // The commit is copied before this point, because the stored text may replace the buffer in
    // the same call. A focused field is left alone, even after Enter.
    if (!buffer.editing && !events.has_focus) {
        const std::string_view shown = stored ? std::string_view(*stored) : std::string_view();
        if (buffer.text != shown) buffer.text = std::string(shown);
    }
    return commit;
}

int edit_limited_string(ImGuiInputTextCallbackData* data, std::size_t max_characters) {
    auto* text = static_cast<std::string*>(data->UserData);
    if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
        text->resize(static_cast<std::size_t>(data->BufTextLen));
        // resize may move the string's storage, so Buf has to follow it.
        data->Buf = text->data();
    } else if (data->EventFlag == ImGuiInputTextFlags_CallbackEdit) {
        // *text still holds the content from before this frame's edit.
        const std::string_view after(data->Buf, static_cast<std::size_t>(data->BufTextLen));
        if (auto limited = limit_insertion(*text, after, max_characters)) {
            // The limited text is a copy of its own, so clearing Buf leaves it intact. The cursor
            // is set last because the insertion moves it.
            data->DeleteChars(0, data->BufTextLen);
            data->InsertChars(0, limited->text.data(), limited->text.data() + limited->text.size());
            data->CursorPos = static_cast<int>(limited->cursor);
            data->SelectionStart = data->SelectionEnd = data->CursorPos;
        }
    }
    return 0;
}

// With a limit of 5, "abcd" edited to "abXYZcd" has head 2, tail 2 and 4 other characters; the
// room for 1 gives "abXcd" with the cursor at 3.
std::optional<LimitedEdit> limit_insertion(std::string_view before, std::string_view after, std::size_t max_characters) {
    if (count_scalars(after) <= max_characters) return std::nullopt;
    // The common head and tail, on character boundaries; what lies between
    // them in `after` is what was inserted.
    std::size_t head = 0;
    const std::size_t shortest = std::min(before.size(), after.size());
    while (head < shortest && before[head] == after[head]) ++head;
    while (head > 0 && head < after.size() && is_continuation(after[head])) --head;
    // The tail may only use what the head left over, so the two cannot overlap: "aa" to "aaa"
    // gives head 2 and tail 0. Both shrink to a character's first byte, since é and è share the
    // byte C3.
    std::size_t tail = 0;
    while (tail < shortest - head && before[before.size() - 1 - tail] == after[after.size() - 1 - tail]) ++tail;
    while (tail > 0 && is_continuation(after[after.size() - tail])) --tail;

    const std::string_view inserted = after.substr(head, after.size() - head - tail);
    const std::size_t others = count_scalars(after) - count_scalars(inserted);
    // Compared first, since the unsigned subtraction would wrap.
    const std::size_t room = others >= max_characters ? 0 : max_characters - others;
    const std::string kept = truncate_scalars(inserted, room);

    LimitedEdit out;
    out.text.reserve(head + kept.size() + tail);
    out.text.append(after.substr(0, head));
    out.text.append(kept);
    out.text.append(after.substr(after.size() - tail));
    out.cursor = head + kept.size();
    if (count_scalars(out.text) > max_characters) {  // the rest was too long already
        out.text = truncate_scalars(out.text, max_characters);
        out.cursor = std::min(out.cursor, out.text.size());
    }
    return out;
}

float centring_margin(float field_width, float text_width) {
    // A text wider than the field makes the half negative, and the minimum of 4 takes over. Widths
    // 200 and 151 give 24.
    return std::max(4.0f, std::floor((field_width - text_width) * 0.5f));
}

FieldEvents IntentionField(const Ui& ui, IntentionBuffer& buffer, float width, Language language) {
    ImFont* font = ui.fonts.get(15);
    const char* hint = texts::kIntentionHint(language);
    const std::string_view shown = buffer.text.empty() ? std::string_view(hint) : std::string_view(buffer.text);
    TextFieldStyle style;
    style.size = ImVec2(width, 32.0f);
    // Measured in the font that is pushed below, so the margin fits the text; the hint stands in
    // for an empty buffer.
    style.padding_x = centring_margin(width, text_size(font, shown).x);
    style.padding_y = 2.0f;
    style.hint = hint;
    style.max_characters = kIntentionMaxCharacters;
    style.language = language;

    ImGui::PushFont(font);
    ImGui::PushStyleColor(ImGuiCol_TextDisabled, ui.palette.text_weak);
    ImGui::PushStyleColor(ImGuiCol_Text, ui.palette.text);
    const FieldEvents events = TextField(ui, "##intention", buffer.text, buffer.field, style);
    if (AccessibleNode* node = AccessibleItem(AccessibleRole::Entry, hint, accessible_state::kEditable)) node->text = buffer.text;
    ImGui::PopStyleColor(2);
    ImGui::PopFont();
    return events;
}

}  // namespace fernlark

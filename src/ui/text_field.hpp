#pragma once
// A single-line text field that never changes the text it edits unless the
// user did. Dear ImGui's field holds 16-bit characters and rewrites its
// buffer whenever it is active: a character above U+FFFF would come back
// as U+FFFD. So the field edits a stand-in: every character it cannot hold
// (above U+FFFF, NUL, private-use characters, broken bytes) is replaced by a
// private-use character of its own, and put back when the edit is read.
#include <imgui.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/settings.hpp"
#include "ui/widgets.hpp"

namespace fernlark {

struct FieldText {
    std::string shown;     // what the field edits: characters it can hold only
    std::string original;  // the text as loaded
    std::string loaded;    // `shown` as loaded
    std::vector<std::pair<char32_t, std::string>> stand_ins;  // private-use character → original bytes
    bool refused = false;  // a character the field cannot hold was typed or pasted
};

// Prepares `field` to edit `text`.
void load_field_text(FieldText& field, std::string_view text);
// The text the field now holds: exactly the loaded text while the shown text
// is what was loaded, else the shown text with every stand-in put back.
std::string field_value(const FieldText& field);

// How a text field looks and what it accepts.
struct TextFieldStyle {
    ImVec2 size;               // the whole field
    float padding_x = 4.0f;    // text inset left and right (clipped there)
    float padding_y = 2.0f;
    const char* hint = nullptr;
    std::size_t max_characters = 0;
    Language language = Language::English;  // of the refusal hint
};

// What happened to the field this frame.
struct FieldEvents {
    bool gained_focus = false;
    bool lost_focus = false;
    bool has_focus = false;
    bool enter_pressed = false;
    bool changed = false;  // `value` was changed by the user
};

// Draws the field at the cursor, editing `value` through `field`. While the
// field is not being edited it follows `value`. Escape leaves the field and
// keeps the text. A refused character shows a short hint under the field.
FieldEvents TextField(const Ui& ui, const char* id, std::string& value, FieldText& field, const TextFieldStyle& style);

}  // namespace fernlark

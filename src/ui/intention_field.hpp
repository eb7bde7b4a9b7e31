#pragma once
// The intention field of the timer page: an edit copy of the stored
// intention that is handed to the engine only when an edit ends.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "ui/text_field.hpp"
#include "ui/widgets.hpp"

namespace fernlark {

inline constexpr std::size_t kIntentionMaxCharacters = 60;

// Kept by the application between frames.
struct IntentionBuffer {
    std::string text;
    bool editing = false;  // set when the field gains focus, cleared on commit
    FieldText field{};     // what the text field edits in place of `text`
};

// The per-frame rules after the field was drawn: returns the text to hand
// over as SetIntention (a commit), and brings the buffer back in step with
// the stored intention while nobody is typing.
std::optional<std::string> update_intention(IntentionBuffer& buffer, const FieldEvents& events,
                                            const std::optional<std::string>& stored);

struct LimitedEdit {
    std::string text;
    std::size_t cursor = 0;  // byte offset just after what was kept of the insertion
};

// `after` is `before` with one stretch replaced (typing, pasting, deleting).
// When `after` holds more than `max_characters` Unicode characters, the
// inserted stretch is cut so the whole fits; else nullopt.
std::optional<LimitedEdit> limit_insertion(std::string_view before, std::string_view after, std::size_t max_characters);

// The body of an InputText callback for a field that edits a std::string
// (its UserData) with CallbackResize and CallbackEdit: lets the field grow
// the string and keeps it within `max_characters` Unicode characters (the
// field itself counts bytes).
int edit_limited_string(ImGuiInputTextCallbackData* data, std::size_t max_characters);

// Horizontal inner margin that centres text of `text_width` in a field of
// `field_width`, never below 4 px.
float centring_margin(float field_width, float text_width);

// Draws the field (width × 32 at the cursor) and returns its events.
FieldEvents IntentionField(const Ui& ui, IntentionBuffer& buffer, float width, Language language);

}  // namespace fernlark

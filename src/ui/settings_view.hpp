#pragma once
// The settings page.
#include <array>
#include <cstddef>

#include "model/settings.hpp"
#include "ui/page_frame.hpp"

namespace fernlark {

// Draws the page into the current column of `width` px. Edits
// page.settings_edit in place and sets page.settings_changed when a control
// changed its field this frame; saving, limiting and applying are the
// caller's.
void show_settings_page(PageContext& page, float width);

inline constexpr std::size_t kNameMaxCharacters = 30;
inline constexpr float kNameFieldWidth = 180.0f;

// The language list's entries, in the order offered.
inline constexpr std::array<Language, 3> kLanguageChoices{Language::System, Language::English, Language::Dutch};

// How the list names a choice: "System"/"Systeem" by the resolved language,
// the two languages always in their own.
const char* language_choice_label(Language choice, Language resolved);

}  // namespace fernlark

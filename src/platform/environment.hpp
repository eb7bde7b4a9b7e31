#pragma once
// What the program reads from its environment, in one place.
#include <optional>
#include <string>

namespace fernlark {

// The variable's value, or nullopt when unset or not valid UTF-8.
std::optional<std::string> env_text(const char* name);

// The first preferred UI language: the first entry of LANGUAGE, else LC_ALL,
// LC_MESSAGES, LANG (the first one set and non-empty); "" when none.
std::string first_preferred_language();

// FERNLARK_WINDOW_HEIGHT: the whole text must parse as a decimal number, else 760.
double window_height_from(std::optional<std::string> text);

}  // namespace fernlark

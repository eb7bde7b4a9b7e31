#pragma once
// The few Unicode operations the program needs, on UTF-8 text.
#include <cstddef>
#include <string>
#include <string_view>

namespace fernlark {

bool is_valid_utf8(std::string_view text);

// Removes characters with the Unicode White_Space property from both ends.
std::string trim_white_space(std::string_view text);

// Keeps at most the first `max_scalars` Unicode scalar values.
std::string truncate_scalars(std::string_view text, std::size_t max_scalars);

// Number of Unicode scalar values (invalid bytes count one each).
std::size_t count_scalars(std::string_view text);

// Full Unicode lower-case mapping of the whole text (locale-independent).
std::string to_lower_full(std::string_view text);

}  // namespace fernlark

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

// Dear ImGui as packaged holds 16-bit characters: a character above U+FFFF
// that reaches it turns into U+FFFD. Input on its way to it carries such a
// character as the noncharacter U+FFFF instead, which a text field can tell
// apart from a typed U+FFFD and refuse.
inline constexpr char32_t kBeyondBmpMark = 0xFFFF;
std::string mark_beyond_bmp(std::string_view text);

// One scalar value of `text` at byte `pos`: its code point (or -1 for an
// invalid or cut-off sequence) and its length in bytes (at least 1).
struct Scalar {
    long code = -1;
    std::size_t length = 1;
};
Scalar scalar_at(std::string_view text, std::size_t pos);
// The UTF-8 form of a code point.
std::string utf8_of(char32_t code);

// Full Unicode lower-case mapping of the whole text (locale-independent).
std::string to_lower_full(std::string_view text);

}  // namespace fernlark

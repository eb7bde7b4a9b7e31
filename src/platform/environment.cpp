/*
 * Turns environment variables into checked values, with a fallback wherever the text is unset,
 * empty or malformed. Both language and height treat an empty variable like an unset one.
 */
#include "platform/environment.hpp"

#include <cctype>
#include <cstdlib>

#include "common/unicode.hpp"

namespace fernlark {

std::optional<std::string> env_text(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    std::string text(value);
    if (!is_valid_utf8(text)) return std::nullopt;
    return text;
}

std::string first_preferred_language() {
    if (auto language = env_text("LANGUAGE"); language && !language->empty()) {
        // "de:en" gives "de"; without a colon the whole text is taken. An empty first entry, as in
        // ":en", moves on to the locale variables.
        const auto colon = language->find(':');
        std::string first = language->substr(0, colon);
        if (!first.empty()) return first;
    }
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (auto value = env_text(name); value && !value->empty()) return *value;
    }
    return "";
}

double window_height_from(std::optional<std::string> text) {
    constexpr double kDefault = 760.0;
    if (!text || text->empty()) return kDefault;
    // strtod would skip leading white space and accept " 800".
    if (std::isspace(static_cast<unsigned char>(text->front()))) return kDefault;
    if (text->find_first_of("xX") != std::string::npos) return kDefault;  // no hexadecimal forms
    char* end = nullptr;
    const double value = std::strtod(text->c_str(), &end);
    // "800px" stops at the "p", so it gives the default.
    if (end != text->c_str() + text->size()) return kDefault;
    return value;
}

}  // namespace fernlark

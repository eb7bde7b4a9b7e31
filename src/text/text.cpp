/*
 * Fills the markers of a user-visible pattern in one pass from left to right.
 */
#include "text/text.hpp"

namespace fernlark {

std::string fill(std::string_view pattern, std::initializer_list<std::string_view> args) {
    std::string out;
    out.reserve(pattern.size() + 16);
    auto next = args.begin();
    std::size_t i = 0;
    while (i < pattern.size()) {
        // Markers beyond the last argument stay as a literal "{}", and inserted text is not
        // scanned for markers.
        if (pattern[i] == '{' && i + 1 < pattern.size() && pattern[i + 1] == '}' && next != args.end()) {
            out.append(*next++);
            i += 2;
        } else {
            out.push_back(pattern[i++]);
        }
    }
    return out;
}

}  // namespace fernlark

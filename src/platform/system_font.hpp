#pragma once
// The desktop's default sans-serif font file, as fontconfig resolves it.
// The record is plain data so the UI can take it without linking fontconfig.
#include <optional>
#include <string>

namespace fernlark {

struct SystemFont {
    std::string path;  // a TrueType or CFF file that exists
    int index = 0;     // face within a collection (.ttc)
};

// nullopt when fontconfig finds nothing usable.
std::optional<SystemFont> find_system_font();

}  // namespace fernlark

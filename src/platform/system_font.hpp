#pragma once
// The desktop's default sans-serif font file, as fontconfig resolves it.
// The record is plain data so the UI can take it without linking fontconfig.
#include <optional>
#include <string>
#include <vector>

namespace fernlark {

struct SystemFont {
    std::string path;  // a TrueType or CFF file that exists
    int index = 0;     // face within a collection (.ttc)
};

// nullopt when fontconfig finds nothing usable.
std::optional<SystemFont> find_system_font();

// A face that holds characters the main face lacks.
struct FallbackFace {
    SystemFont font;
    std::vector<char32_t> characters;  // ascending
};

// For the characters that `main` lacks, the faces fontconfig prefers for
// them (in the order of its sans-serif list), each with its characters.
// Characters no installed face holds are left out; so are faces that are not
// TrueType or CFF. Without a main face, every character is looked up.
std::vector<FallbackFace> find_fallback_faces(const std::optional<SystemFont>& main,
                                              const std::vector<char32_t>& characters);

}  // namespace fernlark

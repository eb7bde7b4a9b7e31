#pragma once
// The desktop's default sans-serif font file, as fontconfig resolves it.
// The record is plain data so the UI can take it without linking fontconfig.
#include <bitset>
#include <memory>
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

// The fallback faces of a growing set of characters. Asking fontconfig takes
// milliseconds however few characters are asked about, so each character is
// looked up once, and characters the main face holds not at all.
class FallbackFaces {
public:
    explicit FallbackFaces(std::optional<SystemFont> main) : main_(std::move(main)) {}

    // The faces for `characters` (ascending), as find_fallback_faces gives
    // them, though the faces may come in another order.
    const std::vector<FallbackFace>& faces_for(const std::vector<char32_t>& characters);
    // How many times fontconfig was asked (for tests and benchmarks).
    int lookups() const { return lookups_; }

private:
    std::optional<SystemFont> main_;
    std::shared_ptr<std::bitset<0x10000>> asked_ = std::make_shared<std::bitset<0x10000>>();
    // What the main face holds, known after the first lookup.
    std::shared_ptr<std::bitset<0x10000>> main_holds_;
    std::vector<FallbackFace> faces_;
    int lookups_ = 0;
};

}  // namespace fernlark

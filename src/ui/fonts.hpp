#pragma once
// The proportional UI font baked at every size the pages draw, so text stays
// crisp: the system UI font when there is one, else Dear ImGui's own font.
#include <imgui.h>

#include <array>
#include <optional>

#include "platform/system_font.hpp"

namespace fernlark {

// Text sizes in px, smallest first.
inline constexpr std::array<int, 8> kTextSizes{11, 12, 13, 14, 15, 17, 22, 26};
// The dial's time text is round(0.2 × diameter) for diameters 220..300. The
// window's minimum width keeps the dial at 59 or 60 px, so those are baked
// as they are; the sizes of narrower columns are drawn from the next larger
// baked face, scaled down. Only digits, the colon, the space and "min" are
// baked at these sizes.
inline constexpr int kDialMinPx = 44;
inline constexpr int kDialMaxPx = 60;
inline constexpr std::array<int, 4> kDialSizes{44, 52, 59, 60};

// A baked face and the size to draw it at.
struct DialFace {
    ImFont* font = nullptr;
    float size = 0.0f;
    float scale() const { return font ? size / font->FontSize : 1.0f; }
};

struct Fonts {
    std::array<ImFont*, kTextSizes.size()> text{};
    std::array<ImFont*, kDialSizes.size()> dial_faces{};
    bool from_system = false;  // false: Dear ImGui's built-in font

    // The face baked at `px` (the nearest baked size for others). Before the
    // fonts are built, the context's current font.
    ImFont* get(int px) const;
    // The dial text at `px`, limited to 44..60.
    DialFace dial(int px) const;
};

// Clears `atlas` and bakes every size into it; on return the atlas is built
// and holds its RGBA pixels, ready for the renderer's upload. A font file
// that cannot be read or is not a TrueType/OpenType font falls back to the
// built-in font. The built-in font covers Latin-1 only; the system font also
// gets "–" and "…".
Fonts build_fonts(ImFontAtlas& atlas, const std::optional<SystemFont>& font);

}  // namespace fernlark

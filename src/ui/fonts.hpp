#pragma once
// The proportional UI font baked at every size the pages draw, so text stays
// crisp: the system UI font when there is one, else Dear ImGui's own font.
#include <imgui.h>

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "platform/system_font.hpp"
#include "ui/glyph_set.hpp"

namespace fernlark {

// Text sizes in px, smallest first.
inline constexpr std::array<int, 8> kTextSizes{11, 12, 13, 14, 15, 17, 22, 26};
// The sizes that draw the user's own text (intention, name, history): they
// hold the whole glyph set, with faces merged in for what the main face
// lacks. The others hold the program's texts only.
inline constexpr std::array<int, 2> kUserTextSizes{14, 15};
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

// Font files mapped into memory once and kept for rebuilds, so a rebuild
// reads and copies no file again. Between builds their pages are handed back
// (the file stays mapped, not resident).
class FontFiles;
std::shared_ptr<FontFiles> make_font_files();

struct Fonts {
    std::array<ImFont*, kTextSizes.size()> text{};
    std::array<ImFont*, kDialSizes.size()> dial_faces{};
    bool from_system = false;  // false: Dear ImGui's built-in font
    GlyphSet glyphs;           // what the user-text sizes hold
    float scale = 1.0f;        // baked at the sizes times this
    // The glyph ranges the atlas was built from (it keeps pointers to them).
    std::shared_ptr<const std::vector<std::vector<ImWchar>>> ranges;
    // The font files the atlas's faces point into.
    std::shared_ptr<FontFiles> files;

    // The face baked at `px` (the nearest baked size for others). Before the
    // fonts are built, the context's current font.
    ImFont* get(int px) const;
    // The dial text at `px`, limited to 44..60.
    DialFace dial(int px) const;
};

// Where the glyphs come from: the main face, and faces for what it lacks.
struct FontSources {
    std::optional<SystemFont> main;
    std::vector<FallbackFace> fallbacks;
    std::shared_ptr<FontFiles> files = make_font_files();
};

// Clears `atlas` and bakes every size into it; on return the atlas is built
// and holds its RGBA pixels, ready for the renderer's upload. A font file
// that cannot be read or is not a TrueType/OpenType font falls back to the
// built-in font (Latin-1 only). A character that no face holds is drawn as
// a box, never as "?".
// At a `scale` other than 1 the glyphs are baked at the scaled pixel sizes
// and measured in unscaled units: the renderer draws the pages scaled, and
// the text stays sharp.
Fonts build_fonts(ImFontAtlas& atlas, const FontSources& sources, const GlyphSet& glyphs, float scale = 1.0f);
// The base glyph set from one face.
Fonts build_fonts(ImFontAtlas& atlas, const std::optional<SystemFont>& font);

}  // namespace fernlark

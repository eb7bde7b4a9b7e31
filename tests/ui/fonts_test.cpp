#include <gtest/gtest.h>

#include <cmath>

#include <fstream>

#include "support/temp_dir.hpp"
#include "common/unicode.hpp"
#include "ui/fonts.hpp"
#include "ui/widgets.hpp"

namespace fernlark {
namespace {

// An atlas of its own context, so glyph look-ups use the faces built here.
class FontsTest : public ::testing::Test {
protected:
    FontsTest() : context_(ImGui::CreateContext()) { ImGui::GetIO().IniFilename = nullptr; }
    ~FontsTest() override { ImGui::DestroyContext(context_); }
    ImFontAtlas& atlas() { return *ImGui::GetIO().Fonts; }

private:
    ImGuiContext* context_;
};

bool has_glyph(ImFont* font, ImWchar c) { return font && font->FindGlyphNoFallback(c) != nullptr; }

TEST_F(FontsTest, SystemFontRendersEveryTextOfThePages) {
    const std::optional<SystemFont> system = find_system_font();
    if (!system) GTEST_SKIP() << "fontconfig found no sans-serif font";
    const Fonts fonts = build_fonts(atlas(), system);
    ASSERT_TRUE(fonts.from_system);
    ASSERT_TRUE(atlas().IsBuilt());
    for (int px : kTextSizes) {
        ImFont* font = fonts.get(px);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->FontSize, static_cast<float>(px));  // baked, not scaled
        for (ImWchar c : {ImWchar('A'), ImWchar(0x00B7), ImWchar(0x2013), ImWchar(0x00EB), ImWchar(0x00FF)}) {
            EXPECT_TRUE(has_glyph(font, c)) << px << " px, U+" << std::hex << c;
        }
    }
    for (int px = kDialMinPx; px <= kDialMaxPx; ++px) {
        const DialFace dial = fonts.dial(px);
        ASSERT_NE(dial.font, nullptr);
        EXPECT_EQ(dial.size, static_cast<float>(px));
        EXPECT_GE(dial.font->FontSize, dial.size) << "drawn from a larger face, never blown up";
        for (char c : std::string("0123456789: min")) EXPECT_TRUE(has_glyph(dial.font, static_cast<ImWchar>(c))) << px;
        EXPECT_FALSE(has_glyph(dial.font, 'A'));  // the big sizes hold only what the dial draws
    }
    // The sizes a window of at least the minimum width shows are baked as
    // they are drawn: 60 px with room to spare, 59 px at the minimum width
    // with a scroll bar.
    for (int px : {59, 60}) EXPECT_EQ(fonts.dial(px).scale(), 1.0f) << px;
    // Ready for the upload in the one format the renderer takes, and no
    // larger than the glyphs need: the texture and its RGBA copy count
    // against the memory goal.
    EXPECT_NE(atlas().TexPixelsRGBA32, nullptr);
    EXPECT_EQ(atlas().TexPixelsAlpha8, nullptr);
    // The sizes of the user's own text also hold Latin Extended, general
    // punctuation and arrows.
    EXPECT_LE(atlas().TexWidth * atlas().TexHeight, 512 * 850);
}

// The coverage of a glyph's bitmap in the atlas: how much ink it has.
int ink(const ImFontAtlas& atlas, const ImFontGlyph* glyph) {
    const int x0 = std::lround(glyph->U0 * atlas.TexWidth), x1 = std::lround(glyph->U1 * atlas.TexWidth);
    const int y0 = std::lround(glyph->V0 * atlas.TexHeight), y1 = std::lround(glyph->V1 * atlas.TexHeight);
    int sum = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) sum += atlas.TexPixelsRGBA32[(y * atlas.TexWidth + x)] >> 24 > 0x10 ? 1 : 0;
    }
    return sum;
}

TEST_F(FontsTest, EveryFaceSharesOneCopyOfTheFontFile) {
    const std::optional<SystemFont> system = find_system_font();
    if (!system) GTEST_SKIP() << "fontconfig found no sans-serif font";
    const FontSources sources{system, {}};
    build_fonts(atlas(), sources, GlyphSet::base());
    const ImVector<ImFontConfig>& faces = atlas().ConfigData;
    // The user-text sizes take the rarer characters from a second, merged face.
    ASSERT_EQ(faces.Size, static_cast<int>(kTextSizes.size() + kDialSizes.size() + kUserTextSizes.size()));
    int owners = 0;
    for (const ImFontConfig& face : faces) {
        EXPECT_EQ(face.FontData, faces[0].FontData) << face.SizePixels << " px has a copy of its own";
        owners += face.FontDataOwnedByAtlas ? 1 : 0;
    }
    EXPECT_EQ(owners, 0) << "the faces point into the mapped file: the atlas must not free it";
    // Building again clears the old faces without freeing the file, and
    // takes the glyphs from the same mapping instead of reading it again.
    const int count = faces.Size;
    const void* data = faces[0].FontData;
    const Fonts again = build_fonts(atlas(), sources, GlyphSet::base());
    ASSERT_TRUE(again.from_system);
    EXPECT_EQ(atlas().ConfigData.Size, count);
    EXPECT_EQ(atlas().ConfigData[0].FontData, data);
    for (int px : kTextSizes) {
        const ImFontGlyph* glyph = again.get(px)->FindGlyphNoFallback('A');
        ASSERT_NE(glyph, nullptr) << px;
        EXPECT_GT(ink(atlas(), glyph), 3) << px << " px: 'A' has no ink after a rebuild";
    }
}

TEST_F(FontsTest, WithoutASystemFontTheBuiltInFontServesEverySize) {
    const Fonts fonts = build_fonts(atlas(), std::nullopt);
    EXPECT_FALSE(fonts.from_system);
    ASSERT_TRUE(atlas().IsBuilt());
    for (int px : kTextSizes) {
        EXPECT_EQ(fonts.get(px)->FontSize, static_cast<float>(px));
        EXPECT_TRUE(has_glyph(fonts.get(px), 0x00EB));
        EXPECT_TRUE(has_glyph(fonts.get(px), 0x00B7));
    }
    EXPECT_EQ(fonts.dial(52).font->FontSize, 52.0f);
    EXPECT_EQ(fonts.dial(10).size, 44.0f);  // limited to the dial's range
    EXPECT_EQ(fonts.dial(99).size, 60.0f);
    EXPECT_EQ(fonts.dial(45).size, 45.0f);
    EXPECT_EQ(fonts.dial(45).font->FontSize, 52.0f);
}

TEST_F(FontsTest, AFileThatIsNoFontFallsBackInsteadOfAborting) {
    fltest::TempDir dir;
    const std::string path = (dir / "broken.ttf").string();
    std::ofstream(path) << "this is not a font at all";
    for (const SystemFont& bad : {SystemFont{path, 0}, SystemFont{(dir / "missing.ttf").string(), 0}}) {
        const Fonts fonts = build_fonts(atlas(), bad);
        EXPECT_FALSE(fonts.from_system);
        EXPECT_TRUE(atlas().IsBuilt());
        EXPECT_EQ(fonts.get(14)->FontSize, 14.0f);
    }
    // A real font asked for a face it does not have.
    if (auto system = find_system_font()) {
        SystemFont wrong = *system;
        wrong.index = 7;
        EXPECT_FALSE(build_fonts(atlas(), wrong).from_system);
    }
}

TEST_F(FontsTest, StrongTextIsOnePixelWider) {
    const Fonts fonts = build_fonts(atlas(), std::nullopt);
    ImFont* font = fonts.get(13);
    EXPECT_EQ(text_size(font, "Today", true).x, text_size(font, "Today").x + 1.0f);
    EXPECT_EQ(text_size(font, "Today").y, 13.0f);
}

// Texts in several scripts, as a history or an intention holds them.
const char* const kWorldTexts[] = {
    "Za\u017C\u00F3\u0142\u0107 g\u0119\u015Bl\u0105 ja\u017A\u0144",  // Polish
    "\u041F\u0440\u0438\u0432\u0435\u0442, \u043C\u0438\u0440",          // Cyrillic
    "\u0393\u03B5\u03B9\u03AC \u03C3\u03BF\u03C5",                       // Greek
    "\u2014 \u201Cquoted\u201D \u2713 \u2192",                             // punctuation, check mark, arrow
    "\u4E2D\u6587\u5B66\u4E60 \u65E5\u672C\u8A9E",                       // CJK
};

struct WorldFonts {
    Fonts fonts;
    bool cjk_face = false;  // an installed face holds the CJK letters
};

WorldFonts build_world(ImFontAtlas& atlas, const std::optional<SystemFont>& system) {
    GlyphSet glyphs = GlyphSet::base();
    for (const char* text : kWorldTexts) glyphs.add_text(text);
    FontSources sources{system, find_fallback_faces(system, glyphs.characters())};
    WorldFonts out;
    for (const FallbackFace& face : sources.fallbacks) {
        for (char32_t c : face.characters) out.cjk_face |= c == 0x4E2D;
    }
    out.fonts = build_fonts(atlas, sources, glyphs);
    return out;
}

TEST_F(FontsTest, TextInAnyScriptIsBakedAtTheSizesOfTheUsersText) {
    const std::optional<SystemFont> system = find_system_font();
    if (!system) GTEST_SKIP() << "fontconfig found no sans-serif font";
    const WorldFonts world = build_world(atlas(), system);
    for (int px : kUserTextSizes) {
        ImFont* font = world.fonts.get(px);
        for (const char* text : kWorldTexts) {
            for (std::size_t pos = 0; text[pos];) {
                const Scalar s = scalar_at(text, pos);
                pos += s.length;
                const auto c = static_cast<ImWchar>(s.code);
                if (c == ' ' || c == ',') continue;
                if (s.code >= 0x4E00 && !world.cjk_face) continue;  // no CJK face installed
                const ImFontGlyph* glyph = font->FindGlyphNoFallback(c);
                ASSERT_NE(glyph, nullptr) << px << " px, U+" << std::hex << s.code;
                EXPECT_GT(ink(atlas(), glyph), 3) << px << " px, U+" << std::hex << s.code << " has no ink";
                EXPECT_NE(glyph, font->FallbackGlyph);
            }
        }
    }
}

TEST_F(FontsTest, ACharacterNoFaceHoldsIsABoxNeverAQuestionMark) {
    const std::optional<SystemFont> system = find_system_font();
    if (!system) GTEST_SKIP() << "fontconfig found no sans-serif font";
    GlyphSet glyphs = GlyphSet::base();
    glyphs.add(0x0378);  // unassigned: no face has it
    const Fonts fonts = build_fonts(atlas(), FontSources{system, find_fallback_faces(system, glyphs.characters())}, glyphs);
    for (int px : kTextSizes) {
        ImFont* font = fonts.get(px);
        const ImFontGlyph* drawn = font->FindGlyph(0x0378);
        ASSERT_NE(drawn, nullptr);
        EXPECT_EQ(drawn, font->FallbackGlyph) << px;
        EXPECT_EQ(font->FindGlyph(0xFFFD), drawn) << px << " px: U+FFFD is drawn as the box too";
        EXPECT_EQ(font->FindGlyph(0x0378)->AdvanceX, font->GetCharAdvance(0x0378)) << px;
        EXPECT_NE(drawn, font->FindGlyphNoFallback('?')) << px;
        // An outline: ink along the edges, none inside.
        const int w = static_cast<int>(drawn->X1 - drawn->X0), h = static_cast<int>(drawn->Y1 - drawn->Y0);
        EXPECT_GT(h, w) << px;
        EXPECT_EQ(ink(atlas(), drawn), 2 * (w + h) * (px >= 20 ? 2 : 1) - 4 * (px >= 20 ? 4 : 1)) << px;
    }
}

TEST_F(FontsTest, AThousandCjkCharactersStayBelowEightMegabytesOfTexture) {
    const std::optional<SystemFont> system = find_system_font();
    if (!system) GTEST_SKIP() << "fontconfig found no sans-serif font";
    GlyphSet glyphs = GlyphSet::base();
    for (char32_t c = 0x4E00; c < 0x4E00 + 1000; ++c) glyphs.add(c);
    const Fonts fonts = build_fonts(atlas(), FontSources{system, find_fallback_faces(system, glyphs.characters())}, glyphs);
    EXPECT_LT(static_cast<long>(atlas().TexWidth) * atlas().TexHeight * 4, 8L * 1024 * 1024);
}

}  // namespace
}  // namespace fernlark

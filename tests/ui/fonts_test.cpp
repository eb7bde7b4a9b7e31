#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_dir.hpp"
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
    EXPECT_LE(atlas().TexWidth * atlas().TexHeight, 512 * 700);
}

TEST_F(FontsTest, EveryFaceSharesOneCopyOfTheFontFile) {
    const std::optional<SystemFont> system = find_system_font();
    if (!system) GTEST_SKIP() << "fontconfig found no sans-serif font";
    build_fonts(atlas(), system);
    const ImVector<ImFontConfig>& faces = atlas().ConfigData;
    ASSERT_EQ(faces.Size, static_cast<int>(kTextSizes.size() + kDialSizes.size()));
    int owners = 0;
    for (const ImFontConfig& face : faces) {
        EXPECT_EQ(face.FontData, faces[0].FontData) << face.SizePixels << " px has a copy of its own";
        owners += face.FontDataOwnedByAtlas ? 1 : 0;
    }
    EXPECT_EQ(owners, 1) << "the shared file is freed exactly once";
    // Building again clears the old faces, which frees the shared file: a
    // second owner would free it twice and abort here.
    const int count = faces.Size;
    build_fonts(atlas(), system);
    EXPECT_EQ(atlas().ConfigData.Size, count);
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

}  // namespace
}  // namespace fernlark

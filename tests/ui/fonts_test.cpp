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
        ImFont* dial = fonts.dial(px);
        EXPECT_EQ(dial->FontSize, static_cast<float>(px));
        for (char c : std::string("0123456789: min")) EXPECT_TRUE(has_glyph(dial, static_cast<ImWchar>(c))) << px;
        EXPECT_FALSE(has_glyph(dial, 'A'));  // the big sizes hold only what the dial draws
    }
    // The atlas stays small enough for the memory goal (RGBA copy included).
    EXPECT_LE(atlas().TexWidth * atlas().TexHeight, 1024 * 1024);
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
    EXPECT_EQ(fonts.dial(52)->FontSize, 52.0f);
    EXPECT_EQ(fonts.dial(10)->FontSize, 44.0f);  // limited to the baked range
    EXPECT_EQ(fonts.dial(99)->FontSize, 60.0f);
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

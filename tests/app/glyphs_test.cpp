// The fonts are baked anew when the texts hold characters they lack.
#include <gtest/gtest.h>

#include "app_fixture.hpp"

using namespace fernlark;

namespace fltest {
namespace {

TEST_F(AppFixture, CharactersOfTheHistoryAndOfTypedTextAskForTheFontsOnce) {
    put("sessions.json", R"([{"completed_at": "2026-12-15T09:00:00Z", "duration_seconds": 1500,
                              "intention": "\u041F\u0440\u0438\u0432\u0435\u0442"}])");
    start();
    frame();
    auto glyphs = app->take_glyph_change();
    ASSERT_TRUE(glyphs.has_value()) << "the stored history holds Cyrillic";
    EXPECT_TRUE(glyphs->contains(0x041F));
    EXPECT_FALSE(GlyphSet::base().contains(0x041F));

    Fonts fonts = ui.fonts;
    fonts.glyphs = *glyphs;  // as the process entry bakes them
    app->set_fonts(fonts);
    frame();
    EXPECT_FALSE(app->take_glyph_change().has_value()) << "nothing new: no second rebuild";

    app->carry_out(SetIntention{"\u4E2D\u6587"});
    frame();
    glyphs = app->take_glyph_change();
    ASSERT_TRUE(glyphs.has_value());
    EXPECT_TRUE(glyphs->contains(0x4E2D));
    EXPECT_TRUE(glyphs->contains(0x041F));
}

}  // namespace
}  // namespace fltest

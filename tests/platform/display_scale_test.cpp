/*
 * Checks how choose_scale settles on one display scale from four optional sources, and how xft_dpi
 * reads a density out of X resource text. The sources are tried in a fixed order: the program's
 * own variable, Xft.dpi, GDK_SCALE and the display's density. One that is missing, unreadable or
 * out of range hands over to the next, and 1.0 is left when none will do. Results come in steps of
 * a quarter.
 */
#include "platform/display_scale.hpp"

#include <gtest/gtest.h>

namespace fernlark {
namespace {

TEST(DisplayScale, TheFirstSourceThatSaysSomethingWinsInQuarters) {
    struct Case {
        ScaleSources sources;
        double scale;
    };
    const std::string xft192 = "Xft.antialias:\t1\nXft.dpi:\t192\nXft.hinting:\t1\n";
    // Worked values: "1.3" is 5.2 quarters, rounded to 5, so 1.25. A density of 101 gives 101 / 96
    // = 1.05, so 1.0. A density of 1000 gives about 10.4 and is held at 4.0, whereas "5" in the
    // first source is dropped and the next one used.
    const Case cases[] = {
        {{}, 1.0},
        {{"2", xft192, "3", 288.0}, 2.0},          // FERNLARK_SCALE first
        {{"1.3", std::nullopt, std::nullopt, std::nullopt}, 1.25},  // quarters
        {{"0.5", std::nullopt, std::nullopt, std::nullopt}, 0.5},
        {{"4", std::nullopt, std::nullopt, std::nullopt}, 4.0},
        {{"5", xft192, std::nullopt, std::nullopt}, 2.0},   // out of range: ignored
        {{"0.4", std::nullopt, std::nullopt, std::nullopt}, 1.0},
        {{"2x", std::nullopt, "3", std::nullopt}, 3.0},     // not a number: ignored
        {{"", std::nullopt, std::nullopt, std::nullopt}, 1.0},
        {{std::nullopt, xft192, "3", 288.0}, 2.0},  // then Xft.dpi / 96
        {{std::nullopt, "Xft.dpi: 144\n", std::nullopt, std::nullopt}, 1.5},
        {{std::nullopt, "Xft.dpi:\t120", std::nullopt, std::nullopt}, 1.25},
        {{std::nullopt, "Xft.dpi:\t96\n", "2", std::nullopt}, 1.0},
        {{std::nullopt, "Xft.dpi:\tlots\n", "2", std::nullopt}, 2.0},  // then GDK_SCALE
        {{std::nullopt, "*.foreground: red\n", "2", std::nullopt}, 2.0},
        {{std::nullopt, std::nullopt, "0", 192.0}, 2.0},  // then the display's density
        {{std::nullopt, std::nullopt, std::nullopt, 96.0}, 1.0},
        {{std::nullopt, std::nullopt, std::nullopt, 101.0}, 1.0},
        {{std::nullopt, std::nullopt, std::nullopt, 1000.0}, 4.0},
        {{std::nullopt, std::nullopt, std::nullopt, 0.0}, 1.0},
    };
    for (const Case& c : cases) {
        // Exact comparison works because quarters have an exact binary form.
        EXPECT_EQ(choose_scale(c.sources), c.scale)
            << c.sources.fernlark_scale.value_or("-") << " | " << c.sources.x_resources.value_or("-") << " | "
            << c.sources.gdk_scale.value_or("-") << " | " << c.sources.display_dpi.value_or(-1);
    }
}

TEST(DisplayScale, TheLastXftDpiLineCounts) {
    EXPECT_EQ(xft_dpi("Xft.dpi:\t96\nXft.dpi:\t192\n"), 192.0);
    EXPECT_EQ(xft_dpi("Xcursor.size: 24\n"), std::nullopt);
    // A key without a number counts as no density, not as 0.
    EXPECT_EQ(xft_dpi("Xft.dpi:"), std::nullopt);
}

}  // namespace
}  // namespace fernlark

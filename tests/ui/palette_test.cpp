/*
 * Checks the arithmetic behind faded colours, the switch, the theme, the progress bar and the
 * slider against exact numbers. The fade tests build on each other: fade_premultiplied is first
 * fixed by a table and a full sweep, then serves as the reference for fade, which returns the same
 * colour with straight alpha. The later tests call one function at its ends, in the middle and
 * mostly outside its range as well. Nothing is drawn, and no state is shared between tests, so
 * they can run in any order.
 */
#include <gtest/gtest.h>

#include "ui/animation.hpp"
#include "ui/palette.hpp"
#include "ui/theme.hpp"
#include "ui/widgets.hpp"

namespace fernlark {
namespace {

// One row of the fade table. `expected` runs red, green, blue, alpha, each an opaque channel times
// `f`: for 0xFF5656 by 0.22, 255 gives 56.1, so 56, and 86 gives 18.92, so 19.
struct FadeCase {
    ImU32 colour;
    double f;
    Premultiplied expected;
};

// The limit works on each channel by itself: at factor 2.0 red stops at 255 while green, 86 × 2 =
// 172, passes unchanged.
TEST(Fade, RoundsEveryPremultipliedChannelHalfUp) {
    const FadeCase cases[] = {
        {rgb(0xFF5656), 0.22, {56, 19, 19, 56}},     // extension panel, dark
        {rgb(0xFF5656), 0.14, {36, 12, 12, 36}},     // extension panel, light
        {rgb(0x1E9E55), 0.16, {5, 25, 14, 41}},      // dial track, light, in a break
        {rgb(0x98989F), 0.15, {23, 23, 24, 38}},     // undo panel, dark
        {rgb(0xFF5656), 0.7, {179, 60, 60, 179}},    // 178.5 and 60.2: halves round up
        {rgb(0xFF5656), 0.5, {128, 43, 43, 128}},    // 127.5 rounds up
        {rgb(0xFF5656), 0.0, {0, 0, 0, 0}},
        {rgb(0xFF5656), 1.0, {255, 86, 86, 255}},
        {rgb(0xFF5656), 2.0, {255, 172, 172, 255}},  // limited to 255
    };
    for (const FadeCase& c : cases) {
        EXPECT_EQ(fade_premultiplied(c.colour, c.f), c.expected) << std::hex << c.colour << " by " << c.f;
    }
}

TEST(Fade, EveryHundredthFactorRoundsLikeItsDecimalValue) {
    // x × k/100 rounded half up is (x·k + 50) div 100 in integers; the binary
    // k/100 is mostly not exact, so the ties are where a fade could slip.
    int ties = 0;
    for (int k = 0; k <= 100; ++k) {
        const double f = k / 100.0;
        for (int x = 0; x <= 255; ++x) {
            const int expected = (x * k + 50) / 100;
            // A tie is a product ending in 50, such as 255 × 10 = 2550: 25.5 must become 26.
            // Counting them shows that the sweep tests the hard cases.
            if ((x * k) % 100 == 50) ++ties;
            const Premultiplied p = fade_premultiplied(IM_COL32(x, x, x, 255), f);
            // ASSERT stops at the first mismatch, since one rounding error could otherwise be
            // reported for many of the 25,856 pairs.
            ASSERT_EQ(p[0], expected) << x << " × " << k << "/100";
            ASSERT_EQ(p[3], (255 * k + 50) / 100) << "alpha by " << k << "/100";
        }
    }
    EXPECT_GT(ties, 100);  // the sweep does meet exact halves
}

TEST(Fade, DrawsAsThePremultipliedColour) {
    // Dear ImGui blends straight alpha: c × a + below × (1 − a). Over black
    // that must give the premultiplied channels back.
    for (double f : {0.14, 0.15, 0.16, 0.2, 0.22, 0.25, 0.7}) {
        for (ImU32 colour : {rgb(0xFF5656), rgb(0x1E9E55), rgb(0x98989F), rgb(0x33C778)}) {
            const Premultiplied p = fade_premultiplied(colour, f);
            const ImU32 straight = fade(colour, f);
            const int alpha = (straight >> IM_COL32_A_SHIFT) & 0xFF;
            EXPECT_EQ(alpha, p[3]);
            for (int i = 0; i < 3; ++i) {
                // Channel i is read from bit 8 × i, which gives red, green, blue in the default
                // IM_COL32 layout and so matches the order of `p`.
                const int c = (straight >> (8 * i)) & 0xFF;
                // `c` is a whole number, so it can be up to 0.5 off the ideal colour, and scaling
                // by alpha / 255 never enlarges that. For green 86 by 0.22, 86 × 56 / 255 = 18.89
                // against 19.
                EXPECT_NEAR(c * alpha / 255.0, p[i], 0.5) << std::hex << colour << " by " << f;
            }
        }
    }
    // With alpha 0 no colour can be recovered by division, so the result is fixed as all zero
    // bits.
    EXPECT_EQ(fade(rgb(0xFF5656), 0.0), IM_COL32(0, 0, 0, 0));
    EXPECT_EQ(fade(rgb(0xFF5656), 1.0), rgb(0xFF5656));
}

TEST(Fade, ThemeFactorsGiveTheExpectedOpacity) {
    struct Case {
        bool dark;
        // A pointer to member, so that one table can name a different factor in each row.
        double FadeFactors::*factor;
        int alpha;  // 255 × factor, half up
    };
    const Case cases[] = {
        {true, &FadeFactors::dial_track, 64},       {false, &FadeFactors::dial_track, 41},
        {true, &FadeFactors::extension_panel, 56},  {false, &FadeFactors::extension_panel, 36},
        {true, &FadeFactors::progress_track, 64},   {false, &FadeFactors::progress_track, 46},
        {true, &FadeFactors::undo_panel, 38},       {false, &FadeFactors::undo_panel, 38},
        {true, &FadeFactors::dot_to_come, 51},      {false, &FadeFactors::dot_to_come, 51},
    };
    for (const Case& c : cases) {
        // The input is opaque, so the resulting alpha depends on the factor alone.
        const ImU32 faded = fade(rgb(0xFF5656), fade_factors(c.dark).*c.factor);
        EXPECT_EQ(static_cast<int>((faded >> IM_COL32_A_SHIFT) & 0xFF), c.alpha) << (c.dark ? "dark" : "light");
    }
}

TEST(SwitchColour, BlendsEachChannelAndRounds) {
    const Palette dark = build_palette(true);
    const Palette light = build_palette(false);
    EXPECT_EQ(switch_track_colour(dark, 0.0f), rgb(0x5A5A5F));
    EXPECT_EQ(switch_track_colour(dark, 1.0f), rgb(0x33C778));
    // 90 + 0.5 × (51 − 90) = 70.5 → 71; 90 + 0.5 × 109 = 144.5 → 145; 95 + 12.5 = 107.5 → 108
    EXPECT_EQ(switch_track_colour(dark, 0.5f), rgb(0x4791'6C));
    // Positions outside 0 to 1 give the end colours instead of extrapolating past them.
    EXPECT_EQ(switch_track_colour(dark, -0.5f), rgb(0x5A5A5F));
    EXPECT_EQ(switch_track_colour(dark, 1.5f), rgb(0x33C778));
    EXPECT_EQ(switch_track_colour(light, 0.0f), rgb(0xC8C8CD));
    EXPECT_EQ(switch_track_colour(light, 1.0f), rgb(0x1E9E55));
}

// The curve matches 1 − (1 − t)³: at 0.5 that is 1 − 0.125 = 0.875. Turning off mirrors it, 1 −
// 0.875 = 0.125.
TEST(SwitchMotion, EasesOutTowardsTheSideItMovesTo) {
    EXPECT_FLOAT_EQ(ease_out_cubic(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(ease_out_cubic(0.5f), 0.875f);
    EXPECT_FLOAT_EQ(ease_out_cubic(1.0f), 1.0f);
    // Turned on: quick start from the left, slow arrival at the right.
    EXPECT_FLOAT_EQ(switch_position(0.5f, true), 0.875f);
    // Turned off: p falls from 1; quick start from the right, slow arrival at the left.
    EXPECT_FLOAT_EQ(switch_position(0.5f, false), 0.125f);
    EXPECT_FLOAT_EQ(switch_position(0.0f, false), 0.0f);
    EXPECT_FLOAT_EQ(switch_position(1.0f, true), 1.0f);
}

TEST(Theme, OverridesTheToolkitColoursOfEachTheme) {
    // The style stores colours as floats; packing them back to 8 bits per channel allows an exact
    // comparison.
    auto colour = [](const ImGuiStyle& s, ImGuiCol c) { return ImGui::ColorConvertFloat4ToU32(s.Colors[c]); };
    const ImGuiStyle dark = build_style(true);
    EXPECT_EQ(colour(dark, ImGuiCol_WindowBg), rgb(0x1C1C1E));
    EXPECT_EQ(colour(dark, ImGuiCol_PopupBg), rgb(0x2C2C2E));
    EXPECT_EQ(colour(dark, ImGuiCol_Text), rgb(0xF2F2F7));
    EXPECT_EQ(colour(dark, ImGuiCol_FrameBg), rgb(0x3A3A3E));
    EXPECT_EQ(colour(dark, ImGuiCol_TextSelectedBg), rgb(0xFF5656));
    EXPECT_EQ(colour(dark, ImGuiCol_Button), rgb(0x3C3C3C));
    const ImGuiStyle light = build_style(false);
    EXPECT_EQ(colour(light, ImGuiCol_WindowBg), rgb(0xF3F3F5));
    EXPECT_EQ(colour(light, ImGuiCol_PopupBg), rgb(0xFFFFFF));
    EXPECT_EQ(colour(light, ImGuiCol_Text), rgb(0x1C1C1E));
    EXPECT_EQ(colour(light, ImGuiCol_FrameBg), rgb(0xECECF0));
    EXPECT_EQ(colour(light, ImGuiCol_Separator), rgb(0xDEDEE2));
    for (const ImGuiStyle* s : {&dark, &light}) {
        EXPECT_EQ(s->FrameRounding, 8.0f);
        EXPECT_EQ(s->FrameBorderSize, 0.0f);
        EXPECT_EQ(s->ItemSpacing.x, 8.0f);
        EXPECT_EQ(s->ItemSpacing.y, 3.0f);
    }
}

TEST(ProgressBar, WidthOfTheBar) {
    EXPECT_EQ(progress_bar_width(0.0, 300.0f), 0.0f);     // track only
    // One percent of 300 is 3, raised to the minimum of 8; zero and negative progress are exempt
    // and draw no bar.
    EXPECT_EQ(progress_bar_width(0.01, 300.0f), 8.0f);    // still a dot
    EXPECT_EQ(progress_bar_width(0.5, 300.0f), 150.0f);
    EXPECT_EQ(progress_bar_width(18.0 / 16.0, 300.0f), 300.0f);  // beyond the goal: exactly full
    EXPECT_EQ(progress_bar_width(-1.0, 300.0f), 0.0f);
}

TEST(Slider, MapsThePointerToWholeMinutes) {
    EXPECT_EQ(slider_value(0.0f, 240), 1u);
    EXPECT_EQ(slider_value(1.0f, 240), 240u);
    EXPECT_EQ(slider_value(-3.0f, 60), 1u);
    EXPECT_EQ(slider_value(3.0f, 60), 60u);
    // The range starts at 1, not 0, so the middle of 61 is 1 + 0.5 × 60 = 31.
    EXPECT_EQ(slider_value(0.5f, 61), 31u);
}

}  // namespace
}  // namespace fernlark

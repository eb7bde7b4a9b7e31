#include "platform/icons.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>

namespace fernlark {
namespace {

using Rgba = std::array<int, 4>;
constexpr Rgba kSalmon{0xFF, 0x89, 0x6B, 255};
constexpr Rgba kRed{0xE8, 0x22, 0x04, 255};
constexpr Rgba kWhite{0xFF, 0xFF, 0xFF, 255};

Rgba pixel(const IconImage& icon, int x, int y) {
    const auto* p = &icon.rgba[(static_cast<size_t>(y) * icon.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

TEST(Icons, HaveTheirSizes) {
    EXPECT_EQ(window_icon().width, 64);
    EXPECT_EQ(window_icon().height, 64);
    EXPECT_EQ(window_icon().rgba.size(), 16384u);
    EXPECT_EQ(tray_icon().width, 32);
    EXPECT_EQ(tray_icon().height, 32);
    EXPECT_EQ(tray_icon().rgba.size(), 4096u);
}

struct PixelCase {
    bool large;
    int x, y;
    Rgba expected;
};

TEST(Icons, ShowSalmonSquareRedSealAndWhiteCheck) {
    const PixelCase cases[] = {
        {true, 0, 0, kSalmon},    {true, 63, 0, kSalmon},  {true, 0, 63, kSalmon},  {true, 63, 63, kSalmon},
        {true, 32, 14, kRed},     {true, 20, 44, kRed},    // inside the seal, off the check
        {true, 26, 39, kWhite},   {true, 41, 24, kWhite},  {true, 22, 34, kWhite},  // on the check
        {true, 32, 6, kSalmon},   // above the top point
        {false, 0, 0, kSalmon},   {false, 31, 31, kSalmon}, {false, 16, 7, kRed},   {false, 16, 16, kWhite},
    };
    for (const auto& c : cases) {
        const IconImage icon = c.large ? window_icon() : tray_icon();
        EXPECT_EQ(pixel(icon, c.x, c.y), c.expected) << (c.large ? "64" : "32") << " at " << c.x << "," << c.y;
    }
}

TEST(Icons, AreOpaqueWithBlendedEdges) {
    for (const IconImage& icon : {window_icon(), tray_icon()}) {
        int blended = 0;
        for (int y = 0; y < icon.height; ++y) {
            for (int x = 0; x < icon.width; ++x) {
                const Rgba p = pixel(icon, x, y);
                ASSERT_EQ(p[3], 255) << x << "," << y;
                // Between salmon and red the green channel runs from 0x89 down to 0x22.
                if (p[0] != 255 && p[1] > 0x22 && p[1] < 0x89) ++blended;
            }
        }
        EXPECT_GT(blended, 20) << icon.width;
    }
}

// Walking once round the seal just inside the points' radius enters each point once.
TEST(Icons, SealHasFourteenPoints) {
    const IconImage icon = window_icon();
    const double pi = std::acos(-1.0);
    auto red_at = [&](int step, int steps) {
        const double angle = 2 * pi * step / steps;
        const int x = static_cast<int>(std::floor(32 + 22.2 * std::cos(angle)));
        const int y = static_cast<int>(std::floor(32 + 22.2 * std::sin(angle)));
        return pixel(icon, x, y)[1] < 0x50;
    };
    constexpr int kSteps = 2000;
    int points = 0;
    for (int i = 1; i <= kSteps; ++i) {
        if (red_at(i, kSteps) && !red_at(i - 1, kSteps)) ++points;
    }
    EXPECT_EQ(points, 14);
}

}  // namespace
}  // namespace fernlark

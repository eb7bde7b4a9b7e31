/*
 * Supplies the light and dark colour sets and the arithmetic to fade and mix them. Fading goes
 * through premultiplied bytes and back to straight alpha, so what is drawn comes from the same
 * rounded bytes that fade_premultiplied returns. Blending works on the straight channels, alpha
 * included.
 */
#include "ui/palette.hpp"

#include <algorithm>
#include <cmath>

namespace fernlark {
namespace {

std::uint8_t channel(ImU32 colour, int shift) { return static_cast<std::uint8_t>((colour >> shift) & 0xFF); }

// The cast cuts off fractions, so callers round first; the clamp keeps out-of-range results from
// wrapping.
std::uint8_t to_byte(double x) { return static_cast<std::uint8_t>(std::clamp(x, 0.0, 255.0)); }

// A product of a byte and a decimal factor is off its decimal value by far
// less than this; a real fraction below a half is never this close to it.
constexpr double kHalfTolerance = 1e-9;

}  // namespace

Palette build_palette(bool dark) {
    Palette p;
    p.dark = dark;
    p.accent = rgb(0xFF5656);
    if (dark) {
        p.rest = rgb(0x33C778);
        p.accent_text = rgb(0xFF7B7B);
        p.rest_text = rgb(0x4CD98A);
        p.background = rgb(0x1C1C1E);
        p.card = rgb(0x2C2C2E);
        p.text = rgb(0xF2F2F7);
        p.text_weak = rgb(0x98989F);
        p.border = rgb(0x404044);
    } else {
        p.rest = rgb(0x1E9E55);
        p.accent_text = rgb(0xD32F2F);
        p.rest_text = rgb(0x1E8449);
        p.background = rgb(0xF3F3F5);
        p.card = rgb(0xFFFFFF);
        p.text = rgb(0x1C1C1E);
        p.text_weak = rgb(0x6E6E73);
        p.border = rgb(0xDEDEE2);
    }
    return p;
}

ImU32 phase_colour(const Palette& palette, Phase phase) {
    return phase == Phase::Focus ? palette.accent : palette.rest;
}

Premultiplied fade_premultiplied(ImU32 colour, double f) {
    const double a = channel(colour, IM_COL32_A_SHIFT);
    Premultiplied out{};
    const int shifts[4] = {IM_COL32_R_SHIFT, IM_COL32_G_SHIFT, IM_COL32_B_SHIFT, IM_COL32_A_SHIFT};
    for (int i = 0; i < 4; ++i) {
        // Premultiply first (exact for the opaque palette colours), then scale.
        const double premultiplied = i == 3 ? a : std::round(channel(colour, shifts[i]) * a / 255.0);
        // Opaque 0xFF5656 at f = 0.25: 255 gives 63.75, so 64, and 86 gives 21.5, so 22. The
        // result is (64, 22, 22, 64).
        out[i] = to_byte(std::floor(premultiplied * f + 0.5 + kHalfTolerance));
    }
    return out;
}

ImU32 from_premultiplied(const Premultiplied& p) {
    // Nothing can be recovered at alpha 0, and the division below would be by zero.
    if (p[3] == 0) return IM_COL32(0, 0, 0, 0);
    // Undoes the premultiplication with byte rounding: 22 at alpha 64 becomes 22 × 255 / 64 =
    // 87.7, so 88, where the colour before fading had 86.
    auto straight = [&](std::uint8_t c) { return to_byte(std::round(c * 255.0 / p[3])); };
    return IM_COL32(straight(p[0]), straight(p[1]), straight(p[2]), p[3]);
}

ImU32 fade(ImU32 colour, double f) { return from_premultiplied(fade_premultiplied(colour, f)); }

ImU32 blend(ImU32 off, ImU32 on, float t) {
    const double k = std::clamp(static_cast<double>(t), 0.0, 1.0);
    auto mix = [&](int shift) {
        const double a = channel(off, shift);
        const double b = channel(on, shift);
        // From 100 to 200 at k = 0.25 gives 125; a falling channel works the same way, as b - a is
        // signed here.
        return to_byte(std::round(a + k * (b - a)));
    };
    return IM_COL32(mix(IM_COL32_R_SHIFT), mix(IM_COL32_G_SHIFT), mix(IM_COL32_B_SHIFT), mix(IM_COL32_A_SHIFT));
}

FadeFactors fade_factors(bool dark) {
    // The values fill FadeFactors by position, so their order must follow the order of its
    // members. The same holds for WidgetFills below.
    if (dark) return {0.25, 0.22, 0.25, 0.15, 0.2};
    return {0.16, 0.14, 0.18, 0.15, 0.2};
}

WidgetFills widget_fills(bool dark) {
    if (dark) return {rgb(0x3A3A3E), rgb(0x48484C), rgb(0x5A5A5F), rgb(0x5A5A5F), rgb(0x2C2C2E)};
    return {rgb(0xECECF0), rgb(0xD6D6DC), rgb(0xC8C8CE), rgb(0xC8C8CD), rgb(0xE4E4E8)};
}

}  // namespace fernlark

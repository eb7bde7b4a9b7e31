#pragma once
// The ten theme colours and the colour arithmetic every page shares.
#include <imgui.h>

#include <array>
#include <cstdint>

#include "model/timer_state.hpp"

namespace fernlark {

// Opaque sRGB as Dear ImGui packs it (R in the low byte).
constexpr ImU32 rgb(std::uint32_t hex) {
    return IM_COL32((hex >> 16) & 0xFF, (hex >> 8) & 0xFF, hex & 0xFF, 0xFF);
}

struct Palette {
    bool dark = true;
    ImU32 accent = 0;       // focus phase, primary action, cycle dots, selection
    ImU32 rest = 0;         // break phase, switches when on, weekly progress
    ImU32 accent_text = 0;  // red text on light or tinted surfaces
    ImU32 rest_text = 0;    // green text
    ImU32 background = 0;   // window background
    ImU32 card = 0;         // cards, secondary buttons, the selected tab, the dial's disc
    ImU32 text = 0;
    ImU32 text_weak = 0;    // captions, hints, secondary text
    ImU32 border = 0;
};

Palette build_palette(bool dark);

// `accent` in a focus phase (extension included), `rest` in a break.
ImU32 phase_colour(const Palette& palette, Phase phase);

// A colour faded by f: every channel of its premultiplied form (r, g, b, a)
// times f, rounded half up and limited to 0..255.
//
// Factors are doubles from literal to product: 0.7f is 0.69999999, which
// turns 255 × 0.7 = 178.5 into 178 instead of 179. A float argument does not
// compile, and a product within a hair of a half counts as the half, so every
// factor written with a few decimals rounds as its decimal value would.
using Premultiplied = std::array<std::uint8_t, 4>;
Premultiplied fade_premultiplied(ImU32 colour, double f);
Premultiplied fade_premultiplied(ImU32 colour, float f) = delete;
// The same colour for drawing with Dear ImGui, which blends straight alpha.
ImU32 fade(ImU32 colour, double f);
ImU32 fade(ImU32 colour, float f) = delete;
ImU32 from_premultiplied(const Premultiplied& p);

// Per-channel linear blend from `off` to `on`, t limited to 0..1, rounded.
ImU32 blend(ImU32 off, ImU32 on, float t);

// Fade factors that depend on the theme.
struct FadeFactors {
    double dial_track;
    double extension_panel;
    double progress_track;
    double undo_panel;
    double dot_to_come;
};
FadeFactors fade_factors(bool dark);

// Fills of interactive widgets that are not palette entries.
struct WidgetFills {
    ImU32 sunken;      // text fields
    ImU32 rest;        // slider rails, check boxes
    ImU32 hovered;
    ImU32 switch_off;  // track of a switch that is off
    ImU32 tab_bar;     // container of the tab buttons
};
WidgetFills widget_fills(bool dark);

inline constexpr ImU32 kWhite = IM_COL32(0xFF, 0xFF, 0xFF, 0xFF);

}  // namespace fernlark

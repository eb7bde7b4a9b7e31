#pragma once
// The frame every page shares: the tab bar at the top and one scroll area
// whose content is a centred column at most 420 px wide.
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "model/settings.hpp"
#include "stats/snapshot.hpp"
#include "ui/animation.hpp"
#include "ui/fonts.hpp"
#include "ui/intention_field.hpp"
#include "ui/palette.hpp"
#include "ui/tab.hpp"
#include "ui/widgets.hpp"

namespace fernlark {

// What the frame update lends the pages for one frame. Pages read the engine
// and the statistics, and change only the tab, the intention buffer, the
// settings being edited, the action list and the settings-changed flag.
struct PageContext {
    const Engine& engine;
    const StatsSnapshot& stats;
    Language language;  // resolved: English or Dutch
    const Palette& palette;
    const Fonts& fonts;
    Tab& tab;
    IntentionBuffer& intention;
    FieldText& name_field;  // what the name field edits in place of the name
    TimerSettings& settings_edit;
    const std::string& data_directory;
    std::vector<TimerAction>& actions;
    bool& settings_changed;
    // Set by the timer page: the radius of the dial's ring it drew (0 when
    // the page was not drawn), from which the frame update knows when the
    // arc's end next moves.
    float dial_radius = 0.0f;

    Ui ui() const { return Ui{palette, fonts}; }
};

struct ColumnGeometry {
    float width = 0.0f;   // min(available, 420)
    float indent = 0.0f;  // centring gap, a multiple of 1/32 px
};
ColumnGeometry column_geometry(float available_width);

// Draws the whole window's content for this frame: call between NewFrame
// and Render. The window background itself is the caller's clear colour.
void draw_page_frame(PageContext& page);

}  // namespace fernlark

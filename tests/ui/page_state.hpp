#pragma once
// Everything the frame update lends a page for one frame, owned by a test or
// a benchmark: an engine on a clock the owner moves, a snapshot, the settings
// being edited, and the outputs (actions, the changed flag).
#include <chrono>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "ui/page_frame.hpp"
#include "ui/palette.hpp"

namespace fltest {

struct PageState {
    explicit PageState(fernlark::Tab start_tab = fernlark::Tab::Timer, std::string data_directory = "/tmp/fernlark-test")
        : tab(start_tab), directory(std::move(data_directory)) {}
    PageState(const PageState&) = delete;  // the engine's clock points into this object
    PageState& operator=(const PageState&) = delete;

    fernlark::PageContext context(const fernlark::Fonts& fonts) {
        return {engine, stats, language, palette, fonts, tab, intention, name_field, edit, directory, actions, changed};
    }

    fernlark::Instant now = fernlark::Instant{} + std::chrono::hours(24 * 20000);
    fernlark::Engine engine{fernlark::TimerSettings{}, fernlark::TimerState{}, [this] { return now; }};
    fernlark::StatsSnapshot stats;
    fernlark::Language language = fernlark::Language::English;
    fernlark::Palette palette = fernlark::build_palette(true);
    fernlark::Tab tab;
    fernlark::IntentionBuffer intention;
    fernlark::FieldText name_field;
    fernlark::TimerSettings edit;
    std::string directory;
    std::vector<fernlark::TimerAction> actions;
    bool changed = false;
};

}  // namespace fltest

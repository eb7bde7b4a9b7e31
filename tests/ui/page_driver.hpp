#pragma once
// The page frame in a headless context, driven as the frame update drives it:
// a real engine on a clock the test moves, the actions a frame queued carried
// out after it, the changed flag cleared before it; input by pointer and keys.
#include <vector>

#include "headless.hpp"
#include "page_state.hpp"
#include "ui/page_frame.hpp"

namespace fltest {

struct PageDriver {
    explicit PageDriver(ImVec2 display = ImVec2(460.0f, 760.0f), fernlark::Tab tab = fernlark::Tab::Timer)
        : ui(display), state(tab) {}

    // One frame; returns the actions the page queued in it (already applied).
    std::vector<fernlark::TimerAction> frame() {
        state.engine.advance(false);
        state.actions.clear();
        state.changed = false;
        ui.frame([&] {
            fernlark::PageContext page = state.context(ui.fonts);
            fernlark::draw_page_frame(page);
        });
        for (const fernlark::TimerAction& action : state.actions) state.engine.apply(action);
        return state.actions;
    }

    // A press and a release at `at`.
    std::vector<fernlark::TimerAction> click(ImVec2 at) {
        ui.mouse_at(at);
        ui.mouse_down(true);
        std::vector<fernlark::TimerAction> all = frame();
        ui.mouse_down(false);
        for (fernlark::TimerAction& a : frame()) all.push_back(std::move(a));
        return all;
    }

    // A key pressed in one frame and released in the next.
    std::vector<fernlark::TimerAction> press(ImGuiKey key, bool shift = false) {
        ImGui::GetIO().KeyShift = shift;
        ui.key_down(key, true);
        std::vector<fernlark::TimerAction> all = frame();
        ui.key_down(key, false);
        ImGui::GetIO().KeyShift = false;
        for (fernlark::TimerAction& a : frame()) all.push_back(std::move(a));
        return all;
    }

    Headless ui;
    PageState state;
};

}  // namespace fltest

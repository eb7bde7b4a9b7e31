#include <gtest/gtest.h>

#include <chrono>

#include "headless.hpp"
#include "page_driver.hpp"
#include "page_state.hpp"
#include "support/temp_dir.hpp"
#include "ui/page_frame.hpp"
#include "ui/palette.hpp"

namespace fernlark {
namespace {

using namespace std::chrono_literals;

// The timer page in a headless context, driven by a real engine on a clock
// that the test moves. Actions are carried out after each frame, as the
// frame update does.
class TimerPage : public ::testing::Test {
protected:
    explicit TimerPage(ImVec2 display = ImVec2(460.0f, 760.0f)) : driver_(display) {}

    // One frame; returns the actions the page queued in it (already applied).
    std::vector<TimerAction> frame() { return driver_.frame(); }
    std::vector<TimerAction> click(ImVec2 at) { return driver_.click(at); }
    std::vector<TimerAction> press_enter() { return driver_.press(ImGuiKey_Enter); }

    std::vector<TimerAction> type(std::string_view text) {
        ui_.type(text);
        return frame();
    }

    // Where each interactive item can be hovered, found by moving the pointer
    // over the window in a grid.
    std::map<ImGuiID, fltest::ItemBounds> scan(float step = 8.0f) {
        return fltest::scan_hover(ui_, ImRect(ImVec2(0, 0), ImGui::GetIO().DisplaySize), step, [this] { frame(); });
    }

    ImGuiWindow* frame_window() { return ImGui::FindWindowByName("##fernlark"); }
    ImGuiWindow* page_window() { return frame_window()->DC.ChildWindows[0]; }
    ImGuiID page_item(std::initializer_list<std::string_view> path) {
        return fltest::id_path(page_window()->ID, path);
    }
    ImGuiID tab_item(int index) {
        return fltest::id_path(ImHashData(&index, sizeof(int), frame_window()->ID), {"##tab"});
    }

    ImVec2 centre_of(ImGuiID id, const std::map<ImGuiID, fltest::ItemBounds>& items) {
        auto it = items.find(id);
        EXPECT_NE(it, items.end()) << "item not found";
        return it == items.end() ? ImVec2(-1, -1) : it->second.centre();
    }

    template <class T>
    static int count_of(const std::vector<TimerAction>& actions) {
        int n = 0;
        for (const TimerAction& a : actions) n += std::holds_alternative<T>(a) ? 1 : 0;
        return n;
    }

    fltest::PageDriver driver_;
    fltest::Headless& ui_ = driver_.ui;
    fltest::PageState& state_ = driver_.state;
};

TEST_F(TimerPage, ClickOnThePrimaryButtonQueuesToggle) {
    frame();
    const auto items = scan();
    const ImVec2 primary = centre_of(page_item({"timer", "##primary"}), items);
    const auto actions = click(primary);
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<Toggle>(actions[0]));
    EXPECT_TRUE(is_running(state_.engine.state()));
    // Clicked again it pauses: the label changed but the button is the same.
    EXPECT_EQ(count_of<Toggle>(click(primary)), 1);
    EXPECT_TRUE(is_paused(state_.engine.state()));
}

TEST_F(TimerPage, ResetIsInertAtTheIdleStartAndWorksOnceRunning) {
    frame();
    const auto items = scan();
    const ImVec2 reset = centre_of(page_item({"timer", "Reset", "##secondary"}), items);
    EXPECT_TRUE(click(reset).empty());
    EXPECT_TRUE(click(reset).empty());

    click(centre_of(page_item({"timer", "##primary"}), items));  // start
    const auto actions = click(reset);
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<Reset>(actions[0]));
    EXPECT_TRUE(is_idle(state_.engine.state()));
    EXPECT_TRUE(state_.engine.can_undo());
}

TEST_F(TimerPage, SkipThenUndoThroughTheNotice) {
    frame();
    auto items = scan();
    EXPECT_EQ(count_of<Skip>(click(centre_of(page_item({"timer", "Skip", "##secondary"}), items))), 1);
    EXPECT_EQ(state_.engine.state().phase, Phase::Break);
    // The undo notice appeared with its link.
    items = scan();
    const ImGuiID undo = page_item({"timer", "Undo", "##link"});
    EXPECT_EQ(count_of<Undo>(click(centre_of(undo, items))), 1);
    EXPECT_EQ(state_.engine.state().phase, Phase::Focus);
}

TEST_F(TimerPage, IntentionCommitsOnEnterOnceAndAgainAfterAnUntypedVisit) {
    frame();
    const auto items = scan();
    const ImVec2 field = centre_of(page_item({"timer", "##intention"}), items);
    const ImVec2 elsewhere(field.x, field.y - 80.0f);  // inside the dial: no widget there

    EXPECT_TRUE(click(field).empty());
    EXPECT_TRUE(type("  Write the report").empty());
    auto actions = press_enter();
    ASSERT_EQ(actions.size(), 1u);
    ASSERT_TRUE(std::holds_alternative<SetIntention>(actions[0]));
    EXPECT_EQ(std::get<SetIntention>(actions[0]).text, "  Write the report");  // the engine trims
    EXPECT_EQ(state_.engine.state().intention, "Write the report");
    frame();
    EXPECT_EQ(state_.intention.text, "Write the report");  // back in step with the stored text

    EXPECT_TRUE(click(elsewhere).empty());

    // Focus and leave without typing: one more commit of the same text.
    EXPECT_TRUE(click(field).empty());
    actions = click(elsewhere);
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(std::get<SetIntention>(actions[0]).text, "Write the report");
}

TEST_F(TimerPage, TheSixtyFirstCharacterIsRefused) {
    frame();
    const auto items = scan();
    click(centre_of(page_item({"timer", "##intention"}), items));
    std::string dutch;
    for (int i = 0; i < 30; ++i) dutch += "\u00EB";
    type(dutch);                      // 30 characters, 60 bytes
    type(std::string(29, 'a'));       // 59 characters
    type("b");                        // 60
    type("c");                        // refused
    type("de");                       // refused, typed in one frame
    EXPECT_EQ(state_.intention.text, dutch + std::string(29, 'a') + "b");
    const auto actions = press_enter();
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(std::get<SetIntention>(actions[0]).text, dutch + std::string(29, 'a') + "b");
}

TEST_F(TimerPage, TheIntentionFieldFollowsChangesMadeElsewhere) {
    frame();
    state_.engine.apply(SetIntention{"From the tray"});
    frame();
    EXPECT_EQ(state_.intention.text, "From the tray");
}

TEST_F(TimerPage, ExtensionOfferAfterACompletedFocusPhase) {
    frame();
    state_.engine.apply(Toggle{});
    state_.now += 25min + 1s;
    frame();
    ASSERT_EQ(state_.engine.state().phase, Phase::Break);
    ASSERT_TRUE(state_.engine.extension_on_offer());
    const auto items = scan();
    const auto actions = click(centre_of(page_item({"timer", "In the flow? +5 min", "##link"}), items));
    ASSERT_EQ(count_of<Extend>(actions), 1);
    EXPECT_TRUE(state_.engine.state().is_extension);
}

TEST_F(TimerPage, RingSweepsAfterAJumpAndTheLoopMayRestAfterwards) {
    TimerSettings one_minute;
    one_minute.focus_minutes = 1;
    state_.engine.replace_settings(one_minute);
    frame();
    state_.engine.apply(Toggle{});
    // Half the phase at the frame rate of a running timer: the countdown
    // itself never keeps the frame loop busy.
    for (int i = 0; i < 120; ++i) {
        state_.now += 250ms;
        frame();
        ASSERT_FALSE(animations_in_flight()) << i;
    }
    state_.engine.apply(Reset{});
    frame();
    EXPECT_TRUE(animations_in_flight());  // 0.5 → 1 sweeps
    for (int i = 0; i < 14; ++i) frame();  // 0.23 s
    EXPECT_TRUE(animations_in_flight());
    for (int i = 0; i < 2; ++i) frame();
    EXPECT_FALSE(animations_in_flight());
}

class TabBar : public TimerPage {
protected:
    // Tall enough that no page needs a scroll bar, so the column is the
    // same on every page.
    TabBar() : TimerPage(ImVec2(460.0f, 2400.0f)) {}
};

TEST_F(TabBar, ClickingSettingsDrawsTheSettingsPageInTheSameFrame) {
    frame();
    const auto items = scan(10.0f);
    const ImVec2 settings = centre_of(tab_item(2), items);
    // The frame of the press still draws the timer page.
    ui_.mouse_at(settings);
    ui_.mouse_down(true);
    frame();
    EXPECT_EQ(state_.tab, Tab::Timer);
    ui_.mouse_down(false);
    frame();  // the release: the click
    EXPECT_EQ(state_.tab, Tab::Settings);
    const float drawn_in_click_frame = page_window()->DC.CursorMaxPos.y;
    frame();
    EXPECT_EQ(page_window()->DC.CursorMaxPos.y, drawn_in_click_frame);
    // And the timer page's content is something else.
    state_.tab = Tab::Timer;
    frame();
    EXPECT_NE(page_window()->DC.CursorMaxPos.y, drawn_in_click_frame);
}

TEST_F(TabBar, ClickingTheCurrentTabChangesNothing) {
    frame();
    const auto items = scan(10.0f);
    click(centre_of(tab_item(0), items));
    EXPECT_EQ(state_.tab, Tab::Timer);
    click(centre_of(tab_item(1), items));
    EXPECT_EQ(state_.tab, Tab::Statistics);
}

}  // namespace
}  // namespace fernlark

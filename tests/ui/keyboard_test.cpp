// Keyboard use of the pages in a headless context: Tab order, activation by
// Space and Enter, arrows on sliders, Escape in a text field, the focus ring.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "page_driver.hpp"
#include "ui/keyboard_focus.hpp"
#include "ui/page_frame.hpp"

namespace fernlark {
namespace {

class Keyboard : public ::testing::Test {
protected:
    Keyboard() : driver_(ImVec2(460.0f, 1300.0f)) {}

    std::vector<TimerAction> frame() { return driver_.frame(); }
    std::vector<TimerAction> press(ImGuiKey key, bool shift = false) { return driver_.press(key, shift); }

    ImGuiWindow* frame_window() { return ImGui::FindWindowByName("##fernlark"); }
    ImGuiID page_item(std::initializer_list<std::string_view> path) {
        return fltest::id_path(frame_window()->DC.ChildWindows[0]->ID, path);
    }
    ImGuiID tab_item(int index) { return fltest::id_path(ImHashData(&index, sizeof(int), frame_window()->ID), {"##tab"}); }

    // The controls the keyboard visits, in order, starting from none.
    std::vector<ImGuiID> tab_through(std::size_t count, bool shift = false) {
        std::vector<ImGuiID> seen;
        for (std::size_t i = 0; i < count; ++i) {
            press(ImGuiKey_Tab, shift);
            seen.push_back(focused());
        }
        return seen;
    }
    ImGuiID focused() {
        for (ImGuiID id : candidates_) {
            if (keyboard_focus().has_focus(id)) return id;
        }
        return 0;
    }

    fltest::PageDriver driver_;
    fltest::Headless& ui_ = driver_.ui;
    fltest::PageState& state_ = driver_.state;
    std::vector<ImGuiID> candidates_;
};

TEST_F(Keyboard, TabVisitsTheTimerPageInReadingOrderAndShiftTabGoesBack) {
    frame();
    const ImGuiID field = page_item({"timer", "##intention"});
    const ImGuiID reset = page_item({"timer", "Reset", "##secondary"});
    const ImGuiID primary = page_item({"timer", "##primary"});
    const ImGuiID skip = page_item({"timer", "Skip", "##secondary"});
    candidates_ = {tab_item(0), tab_item(1), tab_item(2), field, reset, primary, skip};

    // Reset is disabled at the idle start: Tab passes it by.
    const std::vector<ImGuiID> forward{tab_item(0), tab_item(1), tab_item(2), field, primary, skip, tab_item(0)};
    EXPECT_EQ(tab_through(forward.size()), forward);
    EXPECT_TRUE(keyboard_focus().ring_visible(tab_item(0)));

    const std::vector<ImGuiID> back{skip, primary, field, tab_item(2)};
    EXPECT_EQ(tab_through(back.size(), true), back);

    // Once running, Reset takes its place between the field and the primary button.
    state_.engine.apply(Toggle{});
    frame();
    EXPECT_EQ(tab_through(3), (std::vector<ImGuiID>{field, reset, primary}));
}

TEST_F(Keyboard, SpaceAndEnterActivateTheFocusedButton) {
    frame();
    candidates_ = {page_item({"timer", "##primary"}), page_item({"timer", "Skip", "##secondary"})};
    tab_through(5);  // three tabs, the field, the primary button
    ASSERT_EQ(focused(), candidates_[0]);
    auto actions = press(ImGuiKey_Space);
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<Toggle>(actions[0]));
    EXPECT_TRUE(is_running(state_.engine.state()));
    EXPECT_TRUE(keyboard_focus().control_takes_space()) << "Space belongs to the focused button, not the window";

    press(ImGuiKey_Tab);
    ASSERT_EQ(focused(), candidates_[1]);
    actions = press(ImGuiKey_Enter);
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<Skip>(actions[0]));

    // A click hides the ring, and Space no longer belongs to a control.
    ui_.mouse_at(ImVec2(5, 700));
    ui_.mouse_down(true);
    frame();
    ui_.mouse_down(false);
    frame();
    EXPECT_FALSE(keyboard_focus().ring_visible(candidates_[1]));
    EXPECT_FALSE(keyboard_focus().control_takes_space());
    EXPECT_TRUE(press(ImGuiKey_Space).empty());
}

TEST_F(Keyboard, EnterOnATabOpensItsPage) {
    frame();
    candidates_ = {tab_item(0), tab_item(1), tab_item(2)};
    tab_through(3);
    ASSERT_EQ(focused(), tab_item(2));
    press(ImGuiKey_Enter);
    EXPECT_EQ(state_.tab, Tab::Settings);
    press(ImGuiKey_Tab, true);
    press(ImGuiKey_Space);
    EXPECT_EQ(state_.tab, Tab::Statistics);
}

TEST_F(Keyboard, TabEntersAndLeavesTheIntentionFieldWhichCommitsOnLeaving) {
    frame();
    const ImGuiID field = page_item({"timer", "##intention"});
    candidates_ = {field, page_item({"timer", "##primary"})};
    tab_through(4);
    frame();  // the field takes the keyboard a frame after Tab reached it
    EXPECT_EQ(ImGui::GetActiveID(), field);
    ui_.type("Essay draft");
    frame();
    const auto actions = press(ImGuiKey_Tab);
    EXPECT_EQ(focused(), candidates_[1]);
    EXPECT_EQ(ImGui::GetActiveID(), 0u);
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(std::get<SetIntention>(actions[0]).text, "Essay draft");
    EXPECT_EQ(state_.engine.state().intention, "Essay draft");
}

TEST_F(Keyboard, EscapeLeavesTheFieldWithItsTextAndCommits) {
    frame();
    const ImGuiID field = page_item({"timer", "##intention"});
    candidates_ = {field};
    tab_through(4);
    frame();
    ASSERT_EQ(ImGui::GetActiveID(), field);
    ui_.type("Read chapter 3");
    frame();
    const auto actions = press(ImGuiKey_Escape);
    EXPECT_EQ(ImGui::GetActiveID(), 0u);
    EXPECT_EQ(state_.intention.text, "Read chapter 3");
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(std::get<SetIntention>(actions[0]).text, "Read chapter 3");
    // Space now starts the timer from the window, not the field.
    EXPECT_FALSE(keyboard_focus().control_takes_space());
}

TEST_F(Keyboard, SettingsControlsAnswerTheKeyboard) {
    state_.tab = Tab::Settings;
    frame();
    const ImGuiID focus = page_item({"settings", "Focus", "##slider"});
    const ImGuiID auto_break = page_item({"settings", "Auto-start Break", "##switch"});
    const ImGuiID list = page_item({"settings", "##language"});
    const ImGuiID name = page_item({"settings", "##name"});
    candidates_ = {focus, auto_break, list, name};

    tab_through(4);  // three tabs, then the first slider
    ASSERT_EQ(focused(), focus);
    press(ImGuiKey_RightArrow);
    EXPECT_EQ(state_.edit.focus_minutes, 26u);
    press(ImGuiKey_LeftArrow);
    press(ImGuiKey_LeftArrow);
    EXPECT_EQ(state_.edit.focus_minutes, 24u);

    tab_through(4);  // break, long break, weekly goal, the first switch
    ASSERT_EQ(focused(), auto_break);
    press(ImGuiKey_Space);
    EXPECT_TRUE(state_.edit.auto_start_break);
    press(ImGuiKey_Enter);
    EXPECT_FALSE(state_.edit.auto_start_break);

    tab_through(6);  // auto-start focus, sound, notifications, seconds, tray, the list
    ASSERT_EQ(focused(), list);
    press(ImGuiKey_Enter);
    EXPECT_TRUE(ImGui::IsPopupOpen(ImHashStr("##ComboPopup", 0, list), 0));

    ImGui::ClosePopupsOverWindow(nullptr, false);
    frame();
    press(ImGuiKey_Tab);
    ASSERT_EQ(focused(), name);
    frame();
    ui_.type("Ada");
    frame();
    EXPECT_EQ(state_.edit.user_name, "Ada");
}

// Not the keyboard, but the same controls: the longest tooltip wraps to the
// window and stays inside it, at the narrowest window too.
TEST_F(Keyboard, TooltipsWrapAndStayInsideTheWindow) {
    for (float width : {460.0f, 380.0f}) {
        ImGui::GetIO().DisplaySize = ImVec2(width, 760.0f);
        frame();
        const ImGuiID skip = page_item({"timer", "Skip", "##secondary"});
        const auto items = fltest::scan_hover(ui_, ImRect(ImVec2(0, 0), ImGui::GetIO().DisplaySize), 8.0f, [this] { frame(); });
        auto it = items.find(skip);
        ASSERT_NE(it, items.end());
        ui_.mouse_at(ImVec2(it->second.max.x, it->second.centre().y));  // its right end: the tooltip would run out
        frame();
        frame();
        ImGuiWindow* tooltip = ImGui::FindWindowByName("##Tooltip_00");
        ASSERT_NE(tooltip, nullptr);
        ASSERT_TRUE(tooltip->Active);
        EXPECT_GE(tooltip->Pos.x, 0.0f) << width;
        EXPECT_LE(tooltip->Pos.x + tooltip->Size.x, width) << width;
        EXPECT_GT(tooltip->Size.y, 2.0f * ImGui::GetFontSize()) << "the long text wraps onto more lines";
        ui_.mouse_at(ImVec2(-100, -100));
        frame();
    }
}

}  // namespace
}  // namespace fernlark

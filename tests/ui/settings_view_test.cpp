/*
 * Drives the settings page headless with made-up mouse, text and key input, and checks both the
 * edited TimerSettings and the page's own report of a change. A test first draws a frame so that
 * the page's window exists, then sweeps the pointer over the page to learn where its items lie,
 * then presses, drags or types and draws again. The page edits state_.edit, and state_.changed
 * tells whether the frame just drawn altered it. Both carry over from step to step within a test,
 * so later expectations build on earlier ones.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "headless.hpp"
#include "page_state.hpp"
#include "ui/page_frame.hpp"
#include "ui/palette.hpp"
#include "ui/settings_view.hpp"

namespace fernlark {
namespace {

// The settings page in a window tall enough to show all of it, with the
// changed flag cleared before every frame as the frame update does.
class SettingsPage : public ::testing::Test {
protected:
    SettingsPage() : ui_(ImVec2(460.0f, 1300.0f)) {}

    // One frame; returns whether the page reported a change in it.
    bool frame() {
        state_.changed = false;
        ui_.frame([&] {
            PageContext page = state_.context(ui_.fonts);
            draw_page_frame(page);
        });
        return state_.changed;
    }

    // A press and a release at `at`; true when either frame reported a change.
    bool click(ImVec2 at) {
        ui_.mouse_at(at);
        ui_.mouse_down(true);
        bool changed = frame();
        ui_.mouse_down(false);
        // The `|=` does not short-circuit, so the release frame is drawn even when the press
        // already reported a change. Without it the button would still count as held in the next
        // step.
        changed |= frame();
        return changed;
    }

    bool type(std::string_view text) {
        ui_.type(text);
        return frame();
    }

    // Where each interactive item can be hovered, in a grid over `area`.
    std::map<ImGuiID, fltest::ItemBounds> scan(ImRect area, float step) {
        auto found = fltest::scan_hover(ui_, area, step, [this] { frame(); });
        frame();
        return found;
    }
    std::map<ImGuiID, fltest::ItemBounds> scan_window(float step = 8.0f) {
        return scan(ImRect(ImVec2(0, 0), ImGui::GetIO().DisplaySize), step);
    }

    ImGuiID page_item(std::initializer_list<std::string_view> path) {
        // The page is the first child of the main window, and its items' IDs are hashed from its
        // ID. The window is there only once a frame has been drawn, so a test calls frame() before
        // it asks for an item.
        ImGuiWindow* page = ImGui::FindWindowByName("##fernlark")->DC.ChildWindows[0];
        return fltest::id_path(page->ID, path);
    }

    static fltest::ItemBounds bounds_of(ImGuiID id, const std::map<ImGuiID, fltest::ItemBounds>& items) {
        auto it = items.find(id);
        EXPECT_NE(it, items.end()) << "item not found";
        // A missing item fails the test but does not stop it. The point (-1, -1) lies outside the
        // window, so a click there cannot hit some other item.
        return it == items.end() ? fltest::ItemBounds{ImVec2(-1, -1), ImVec2(-1, -1)} : it->second;
    }

    fltest::Headless ui_;
    fltest::PageState state_{Tab::Settings, "/home/user/.local/share/Fernlark/data"};
};

TEST_F(SettingsPage, AFrameWithoutInputChangesNothing) {
    const TimerSettings before = state_.edit;
    EXPECT_FALSE(frame());
    // The second frame catches a change that shows up only when the widgets already have state
    // from the first.
    EXPECT_FALSE(frame());
    EXPECT_EQ(state_.edit, before);
    EXPECT_TRUE(state_.actions.empty());
}

TEST_F(SettingsPage, DraggingTheFocusSliderMovesWholeMinutesAndFlagsOnlyFramesThatMoved) {
    frame();
    // The 8 px sweep finds the ends of the slider only to within a step, which is too coarse to
    // aim at single minutes.
    const fltest::ItemBounds rough = bounds_of(page_item({"settings", "Focus", "##slider"}), scan_window());
    // The exact ends of the rail along its middle line.
    const float y = rough.centre().y;
    // The second sweep goes pixel by pixel along a strip one pixel high. Its margin of 10 px is
    // wider than the coarse step of 8, so the true ends fall inside it.
    const auto line = scan(ImRect(ImVec2(rough.min.x - 10.0f, y - 0.5f), ImVec2(rough.max.x + 10.0f, y + 0.5f)), 1.0f);
    const fltest::ItemBounds rail = bounds_of(page_item({"settings", "Focus", "##slider"}), line);
    const float radius = 18.0f / 2.5f;
    // The handle's centre travels between the rail's ends less the handle's radius of 7.2 on
    // either side. The half pixels make up for the sweep testing points one pixel apart.
    const float left = rail.min.x - 0.5f + radius;
    const float span = rail.max.x + 0.5f - rail.min.x - 2.0f * radius;
    // Turns minutes into a pointer position, with 1 at the left and 240 at the right, so 239 steps
    // in all. For 25 it gives 24 / 239, about a tenth of the span.
    auto x_of = [&](double minutes) { return left + static_cast<float>((minutes - 1.0) / 239.0) * span; };

    ASSERT_EQ(state_.edit.focus_minutes, 25u);
    ui_.mouse_at(ImVec2(x_of(25.0), y));
    ui_.mouse_down(true);
    EXPECT_FALSE(frame()) << "pressed on the handle: still 25";
    EXPECT_EQ(state_.edit.focus_minutes, 25u);
    EXPECT_FALSE(frame()) << "held still";

    // Towards 30 in steps of a quarter minute: a change every fourth frame.
    int changes = 0;
    std::uint32_t previous = state_.edit.focus_minutes;
    // A quarter is exact in binary, so the loop runs exactly 20 times and ends on 30.0 without
    // drift.
    for (double m = 25.25; m <= 30.0; m += 0.25) {
        ui_.mouse_at(ImVec2(x_of(m), y));
        const bool changed = frame();
        EXPECT_EQ(changed, state_.edit.focus_minutes != previous) << "at " << m;
        // The subtraction is unsigned: a step backwards would wrap to a huge number and fail here
        // too, so this checks direction as well as size.
        EXPECT_LE(state_.edit.focus_minutes - previous, 1u) << "at " << m;
        changes += changed;
        previous = state_.edit.focus_minutes;
    }
    EXPECT_EQ(state_.edit.focus_minutes, 30u);
    EXPECT_EQ(changes, 5);
    EXPECT_FALSE(frame()) << "held still at 30";
    ui_.mouse_down(false);
    EXPECT_FALSE(frame());

    // Beyond the right end it stops at 240; it never leaves the range.
    ui_.mouse_at(ImVec2(x_of(200.0), y));
    ui_.mouse_down(true);
    EXPECT_TRUE(frame());
    ui_.mouse_at(ImVec2(x_of(400.0), y));
    EXPECT_TRUE(frame());
    EXPECT_EQ(state_.edit.focus_minutes, 240u);
    // The button is still held, so the slider keeps following the pointer although it has left the
    // window.
    ui_.mouse_at(ImVec2(-50.0f, y));
    EXPECT_TRUE(frame());
    EXPECT_EQ(state_.edit.focus_minutes, 1u);
    ui_.mouse_down(false);
    frame();
}

TEST_F(SettingsPage, TheWeeklyGoalSliderSpansOneToSixty) {
    frame();
    const fltest::ItemBounds goal = bounds_of(page_item({"settings", "Weekly goal", "##slider"}), scan_window());
    const float y = goal.centre().y;
    ui_.mouse_at(ImVec2(goal.max.x + 1.0f, y));
    ui_.mouse_down(true);
    EXPECT_TRUE(frame());
    EXPECT_EQ(state_.edit.weekly_goal, 60u);
    ui_.mouse_at(ImVec2(goal.min.x - 40.0f, y));
    EXPECT_TRUE(frame());
    EXPECT_EQ(state_.edit.weekly_goal, 1u);
    // Held beyond the end, the value is already 1, so the frame has nothing to report.
    EXPECT_FALSE(frame());
    ui_.mouse_down(false);
    frame();
    EXPECT_EQ(state_.edit.focus_minutes, 25u);  // the other sliders stayed put
    EXPECT_EQ(state_.edit.long_break_minutes, 15u);
}

TEST_F(SettingsPage, EachSwitchFlipsItsOwnField) {
    frame();
    const auto items = scan_window();
    struct Case {
        const char* title;
        bool TimerSettings::*field;
    };
    for (const Case& c : {Case{"Auto-start Break", &TimerSettings::auto_start_break},
                          Case{"Auto-start Focus", &TimerSettings::auto_start_focus},
                          Case{"Sound", &TimerSettings::sound_enabled},
                          Case{"Notifications", &TimerSettings::notifications_enabled},
                          Case{"Show Seconds", &TimerSettings::show_seconds},
                          Case{"Keep Running When Closed", &TimerSettings::close_to_tray}}) {
        // The whole struct is compared, not just the one field, so a switch that also touched
        // another setting would fail. The flips pile up from case to case, which is why the
        // expectation starts from the current state.
        TimerSettings expected = state_.edit;
        expected.*c.field = !(state_.edit.*c.field);
        EXPECT_TRUE(click(bounds_of(page_item({"settings", c.title, "##switch"}), items).centre())) << c.title;
        EXPECT_EQ(state_.edit, expected) << c.title;
    }
}

TEST_F(SettingsPage, ChoosingEnglishInTheLanguageList) {
    state_.language = Language::Dutch;  // resolved from a Dutch system
    state_.edit.language = Language::System;
    frame();
    const auto items = scan_window();
    const ImGuiID list = page_item({"settings", "##language"});
    // Opening the list is not a change; only picking an entry is.
    EXPECT_FALSE(click(bounds_of(list, items).centre()));
    frame();  // the popup sizes itself before it shows
    // ImGui names the popup of a combo that is not nested "##Combo_00". A window is still found by
    // name after it has closed, so Active is checked to show that it is open now.
    ImGuiWindow* popup = ImGui::FindWindowByName("##Combo_00");
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(popup->Active);
    const auto entries = scan(popup->Rect(), 2.0f);
    // The entries in order, the first named by the resolved language.
    const float system_y = bounds_of(fltest::id_path(popup->ID, {"Systeem"}), entries).centre().y;
    const float english_y = bounds_of(fltest::id_path(popup->ID, {"English"}), entries).centre().y;
    const float dutch_y = bounds_of(fltest::id_path(popup->ID, {"Nederlands"}), entries).centre().y;
    EXPECT_LT(system_y, english_y);
    EXPECT_LT(english_y, dutch_y);

    EXPECT_TRUE(click(bounds_of(fltest::id_path(popup->ID, {"English"}), entries).centre()));
    EXPECT_EQ(state_.edit.language, Language::English);
    EXPECT_FALSE(frame());

    // Choosing the current value again is no change.
    click(bounds_of(list, items).centre());
    frame();
    EXPECT_FALSE(click(bounds_of(fltest::id_path(popup->ID, {"English"}), entries).centre()));
    EXPECT_EQ(state_.edit.language, Language::English);
}

// English and Dutch are listed under their own names whatever the page's language, so a user can
// find theirs in a page they cannot read.
TEST(LanguageChoice, LabelsFollowTheResolvedLanguageOnlyForSystem) {
    EXPECT_STREQ(language_choice_label(Language::System, Language::Dutch), "Systeem");
    EXPECT_STREQ(language_choice_label(Language::System, Language::English), "System");
    for (Language resolved : {Language::English, Language::Dutch}) {
        EXPECT_STREQ(language_choice_label(Language::English, resolved), "English");
        EXPECT_STREQ(language_choice_label(Language::Dutch, resolved), "Nederlands");
    }
}

TEST_F(SettingsPage, TheNameKeepsAtMostThirtyCharacters) {
    frame();
    const auto items = scan_window();
    click(bounds_of(page_item({"settings", "##name"}), items).centre());
    std::string name;
    // These 25 characters take 50 bytes, so a limit that counted bytes would already cut the name
    // here.
    for (int i = 0; i < 25; ++i) name += "\u00EB";  // two bytes each
    EXPECT_TRUE(type(name));
    EXPECT_EQ(state_.edit.user_name, name);
    EXPECT_TRUE(type("abcd"));
    EXPECT_TRUE(type("e"));  // the 30th character, 55 bytes
    name += "abcde";
    EXPECT_EQ(state_.edit.user_name, name);
    EXPECT_FALSE(type("f")) << "the 31st is refused and changes nothing";
    EXPECT_FALSE(type("\u00EB\u00EB"));
    EXPECT_EQ(state_.edit.user_name, name);

    // Deleting one makes room for exactly one more.
    ui_.key_down(ImGuiKey_Backspace, true);
    EXPECT_TRUE(frame());
    ui_.key_down(ImGuiKey_Backspace, false);
    frame();
    EXPECT_TRUE(type("xy"));
    // The last character is an "e" of one byte, so cutting a byte cuts a whole character. Of "xy"
    // the "x" becomes the 30th character and the "y" is refused, yet the frame still reports a
    // change.
    EXPECT_EQ(state_.edit.user_name, name.substr(0, name.size() - 1) + "x");
}

}  // namespace
}  // namespace fernlark

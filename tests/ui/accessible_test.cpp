// The accessible tree as the widgets record it, read without any bus: a
// headless GUI context drawing the real pages.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <variant>

#include "ui/accessible.hpp"
#include "ui/headless.hpp"
#include "ui/page_state.hpp"

using namespace fltest;
using namespace fernlark;
using ::testing::ElementsAre;

namespace {

// Drives the pages without a window: a test changes state or passes requests, draws a frame, then
// reads the recorded tree or the state. Trees and nodes are handed out from the recorder itself,
// so copy a tree or look a node up again when it is needed after another draw.
struct Pages {
    Headless gui;
    PageState state;

    // One frame of the page frame, recorded with `requests` waiting.
    const AccessibleTree& draw(std::vector<AccessibleRequest> requests = {}) {
        AccessibleRecorder& recorder = install_accessible_recorder();
        gui.frame([&] {
            // Runs inside the GUI frame and before the page is drawn, so the widgets drawn next
            // can answer the requests in this same frame.
            recorder.begin_frame("Fernlark", ImGui::GetIO().DisplaySize, true, std::move(requests));
            PageContext page = state.context(gui.fonts);
            draw_page_frame(page);
        });
        return recorder.tree();
    }

    // Tab pressed in one frame and released in the next.
    void tab() {
        // Press and release need a frame each: the key must be seen going up before a second tab()
        // can count as a new press.
        gui.key_down(ImGuiKey_Tab, true);
        draw();
        gui.key_down(ImGuiKey_Tab, false);
        draw();
    }

    // A reader's GrabFocus on the object, and the frame that shows its effect.
    void grab_focus(AccessibleRole role, const std::string& name) {
        // The object must be in the last recorded tree, since the result of find is used without a
        // check. The second draw is needed because the focus shows one frame after the request.
        draw({{find(role, name)->id, AccessibleRequest::Kind::Focus, 0.0}});
        draw();
    }

    // The names of the objects shown focused.
    std::vector<std::string> focused() {
        std::vector<std::string> names;
        for (const AccessibleNode& n : accessible_recorder()->tree().nodes) {
            if (n.states & accessible_state::kFocused) names.push_back(n.name);
        }
        return names;
    }

    // Returns the first match in tree order, or null. The role is part of the search because one
    // text could name objects of different kinds, such as a switch and its label.
    const AccessibleNode* find(AccessibleRole role, const std::string& name) {
        for (const AccessibleNode& n : accessible_recorder()->tree().nodes) {
            if (n.role == role && n.name == name) return &n;
        }
        return nullptr;
    }
};

}  // namespace

TEST(AccessibleTree, WithoutARecorderNothingIsRecordedAndNothingCostsMore) {
    Headless gui;
    PageState state;
    // Draws directly instead of through Pages::draw, which would install a recorder.
    gui.frame([&] {
        PageContext page = state.context(gui.fonts);
        draw_page_frame(page);
    });
    EXPECT_EQ(accessible_recorder(), nullptr);
}

TEST(AccessibleTree, TheTimerPageInReadingOrderUnderTheTabsAndItsPanel) {
    Pages pages;
    const AccessibleTree& tree = pages.draw();
    // An assertion that stops the test, because the next lines index the first nodes.
    ASSERT_GE(tree.nodes.size(), 10u);
    EXPECT_EQ(tree.nodes[0].role, AccessibleRole::Frame);
    EXPECT_EQ(tree.nodes[1].role, AccessibleRole::PageTabList);
    std::vector<std::string> page;
    int panel = -1;
    for (std::size_t i = 0; i < tree.nodes.size(); ++i) {
        if (tree.nodes[i].role == AccessibleRole::Panel) panel = static_cast<int>(i);
        // A node's parent is an index into the same list. While panel is -1 nothing is collected,
        // so the tabs before the panel stay out; after that only its direct children count, in the
        // order they were recorded.
        if (panel >= 0 && tree.nodes[i].parent == panel) page.push_back(tree.nodes[i].name);
    }
    EXPECT_THAT(page, ElementsAre("Focus Time", "Session 1 of 4", "25 minutes remaining", "What are you working on?",
                                  "Reset", "Start", "Skip", "Today", "0 sessions", "This Week", "0 of 16 sessions"));
    const AccessibleNode* reset = pages.find(AccessibleRole::PushButton, "Reset");
    ASSERT_NE(reset, nullptr);
    EXPECT_FALSE(reset->states & accessible_state::kEnabled) << "Reset is disabled at the start of a cycle";
    EXPECT_TRUE(reset->description.empty()) << "and has no tooltip then";
    const AccessibleNode* timer_tab = pages.find(AccessibleRole::PageTab, "Timer");
    ASSERT_NE(timer_tab, nullptr);
    EXPECT_TRUE(timer_tab->states & accessible_state::kSelected);
    EXPECT_GT(timer_tab->width, 0.0f);
}

TEST(AccessibleTree, IdentitiesStayFromFrameToFrameAndAreUnique) {
    Pages pages;
    pages.state.tab = Tab::Settings;
    pages.draw();  // the first frame settles the layout
    // A copy on purpose: a reference would follow the recorder into the next frame, and the tree
    // would be compared with itself.
    const AccessibleTree first = pages.draw();
    const AccessibleTree& second = pages.draw();
    EXPECT_EQ(first, second) << "a frame that draws nothing new records the same tree";
    std::set<std::uint32_t> ids;
    // insert reports false in second for an id that is already in the set, so a duplicate fails
    // with the name of its node.
    for (const AccessibleNode& n : second.nodes) EXPECT_TRUE(ids.insert(n.id).second) << n.name;
}

TEST(AccessibleTree, AReadersClickGoesThroughTheSamePathAsAPointerClick) {
    Pages pages;
    pages.draw();
    const std::uint32_t start = pages.find(AccessibleRole::PushButton, "Start")->id;
    // One frame is enough: the button answers the request while it is drawn, and the action is in
    // the list when draw returns.
    pages.draw({{start, AccessibleRequest::Kind::Click, 0.0}});
    ASSERT_EQ(pages.state.actions.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<Toggle>(pages.state.actions[0]));

    // A disabled button ignores it.
    pages.state.actions.clear();
    const std::uint32_t reset = pages.find(AccessibleRole::PushButton, "Reset")->id;
    pages.draw({{reset, AccessibleRequest::Kind::Click, 0.0}});
    EXPECT_TRUE(pages.state.actions.empty());

    // A tab changes the page.
    const std::uint32_t settings = pages.find(AccessibleRole::PageTab, "Settings")->id;
    pages.draw({{settings, AccessibleRequest::Kind::Click, 0.0}});
    EXPECT_EQ(pages.state.tab, Tab::Settings);
}

TEST(AccessibleTree, TheFocusedObjectIsTheOneTabMovedToAndAReaderMovesThatFocus) {
    Pages pages;
    pages.draw();
    EXPECT_THAT(pages.focused(), ElementsAre());
    pages.tab();
    EXPECT_THAT(pages.focused(), ElementsAre("Timer"));
    pages.tab();
    EXPECT_THAT(pages.focused(), ElementsAre("Statistics"));

    // A reader grabs the focus for Skip: Tab goes on from there.
    pages.grab_focus(AccessibleRole::PushButton, "Skip");
    EXPECT_THAT(pages.focused(), ElementsAre("Skip"));
    pages.tab();
    // Skip is the last stop on this page, so Tab wraps round to the first tab.
    EXPECT_THAT(pages.focused(), ElementsAre("Timer"));

    // Reset is disabled at the start of a cycle: it does not take the focus.
    pages.grab_focus(AccessibleRole::PushButton, "Reset");
    // A refused request leaves the focus where it was instead of clearing it.
    EXPECT_THAT(pages.focused(), ElementsAre("Timer"));
}

TEST(AccessibleTree, SettingsSlidersAndSwitchesTakeValuesAsADragOrClickWould) {
    Pages pages;
    pages.state.tab = Tab::Settings;
    pages.draw();
    const AccessibleNode* focus = pages.find(AccessibleRole::Slider, "Focus");
    ASSERT_NE(focus, nullptr);
    // The slider stands at 25 and runs from 1 to 240, the limits that the requests below run into.
    EXPECT_EQ(focus->slider, (AccessibleSlider{25.0, 1.0, 240.0, 1.0, "25 min"}));
    const AccessibleNode* goal = pages.find(AccessibleRole::Slider, "Weekly goal");
    ASSERT_NE(goal, nullptr);
    EXPECT_EQ(goal->slider.value_text, "16 sessions");

    struct Case {
        double asked;
        std::uint32_t stored;
    };
    // A request is rounded to whole minutes and held within the range: 30.4 is stored as 30, 999
    // as 240 and -5 as 1.
    for (const Case c : {Case{30.0, 30}, Case{30.4, 30}, Case{999.0, 240}, Case{-5.0, 1}}) {
        pages.state.changed = false;
        pages.draw({{focus->id, AccessibleRequest::Kind::SetValue, c.asked}});
        EXPECT_EQ(pages.state.edit.focus_minutes, c.stored) << c.asked;
        // The draw recorded the nodes anew, so the pointer is fetched again before the next round
        // uses its id.
        focus = pages.find(AccessibleRole::Slider, "Focus");
    }

    const AccessibleNode* sound = pages.find(AccessibleRole::ToggleButton, "Sound");
    ASSERT_NE(sound, nullptr);
    EXPECT_TRUE(sound->states & accessible_state::kChecked);
    EXPECT_EQ(sound->description, "A chime when a session or break ends.");
    pages.state.changed = false;
    pages.draw({{sound->id, AccessibleRequest::Kind::Click, 0.0}});
    EXPECT_TRUE(pages.state.changed);
    EXPECT_FALSE(pages.state.edit.sound_enabled);
    // No further draw is needed: the frame that took the click already records the switch as off.
    EXPECT_FALSE(pages.find(AccessibleRole::ToggleButton, "Sound")->states & accessible_state::kChecked);
    EXPECT_EQ(pages.find(AccessibleRole::Label, "Sound"), nullptr) << "the switch names itself; its title is not read twice";
}

TEST(AccessibleTree, NamesFollowTheLanguage) {
    Pages pages;
    pages.state.language = Language::Dutch;
    pages.draw();
    // The dial's label carries the remaining time in words, so it has to change language along
    // with the tabs and buttons.
    EXPECT_NE(pages.find(AccessibleRole::Label, "Nog 25 minuten"), nullptr);
    EXPECT_NE(pages.find(AccessibleRole::PageTab, "Instellingen"), nullptr);
    EXPECT_NE(pages.find(AccessibleRole::PushButton, "Sla over"), nullptr);
}

TEST(AccessiblePublisher, RectanglesArePublishedInWindowPixelsAtTheDisplayScale) {
    Pages pages;
    pages.draw();
    // The second frame is used because the first settles the layout. The copy stays unscaled as
    // the reference for each factor.
    const AccessibleTree layout = pages.draw();
    const AccessibleNode* start = pages.find(AccessibleRole::PushButton, "Start");
    ASSERT_NE(start, nullptr);
    // At zero the comparison of x would hold for any factor and prove nothing.
    ASSERT_GT(start->x, 0.0f);
    for (const float scale : {1.0f, 1.5f, 2.0f}) {
        // Scaling changes the tree in place, so each factor starts from a fresh copy; otherwise
        // 1.5 followed by 2 would give 3.
        AccessibleTree pixels = layout;
        pixels.window_x = 300, pixels.window_y = 200;
        scale_accessible_tree(pixels, scale);
        ASSERT_EQ(pixels.nodes.size(), layout.nodes.size());
        for (std::size_t i = 0; i < layout.nodes.size(); ++i) {
            const AccessibleNode& a = layout.nodes[i];
            const AccessibleNode& b = pixels.nodes[i];
            EXPECT_FLOAT_EQ(b.x, a.x * scale) << a.name << " at " << scale;
            EXPECT_FLOAT_EQ(b.y, a.y * scale) << a.name << " at " << scale;
            EXPECT_FLOAT_EQ(b.width, a.width * scale) << a.name << " at " << scale;
            EXPECT_FLOAT_EQ(b.height, a.height * scale) << a.name << " at " << scale;
        }
        // The window's place on the screen is in pixels already.
        EXPECT_EQ(pixels.window_x, 300);
        EXPECT_EQ(pixels.window_y, 200);
    }
}

TEST(AccessiblePublisher, HandsOutATreeOnlyWhenItChanged) {
    AccessiblePublisher publisher;
    AccessibleTree tree;
    tree.nodes.push_back({});
    // The first tree is handed out as there is nothing to compare it with. The same tree again
    // gives null, and a changed name alone is enough to hand it out once more.
    EXPECT_NE(publisher.publish(tree), nullptr);
    EXPECT_EQ(publisher.publish(tree), nullptr);
    tree.nodes[0].name = "Focus Time";
    EXPECT_NE(publisher.publish(tree), nullptr);
}

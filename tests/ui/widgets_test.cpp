/*
 * Draws the shared widgets in a headless ImGui window and checks their sizes, their return values
 * and the variables they edit. The fixture wraps each test's drawing code in one window of fixed
 * size, so expected widths can be worked out from 460. Tests that use the pointer first draw once
 * to learn where the widget lies, then set the mouse state and draw again, since input shows its
 * effect only in a later draw. Results leave the drawing lambdas through captured variables, which
 * the next draw overwrites.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless.hpp"
#include "ui/animation.hpp"
#include "ui/widgets.hpp"

namespace fernlark {
namespace {

// Every shared widget in a plain window; the items' rectangles are recorded
// so that the tests can point at them.
class Widgets : public ::testing::Test {
protected:
    // Runs one whole frame with `body` between Begin and End. Position and size are set before
    // Begin because ImGui applies them to the next window begun. The Ui is built anew on each
    // call, so a palette assigned between frames takes effect in the next one.
    template <class Body>
    void frame(Body&& body) {
        ui_.frame([&] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(460, 760));
            ImGui::Begin("widgets", nullptr, ImGuiWindowFlags_NoDecoration);
            body(Ui{palette_, ui_.fonts});
            ImGui::End();
        });
    }
    ImVec2 last_min() const { return ImGui::GetItemRectMin(); }

    fltest::Headless ui_;
    Palette palette_ = build_palette(false);
};

// No input is given, so besides drawing without trouble the widgets must leave the variables they
// can edit as they were.
TEST_F(Widgets, EveryWidgetDrawsInBothThemesEvenWithEmptyTexts) {
    bool on = true;
    std::uint32_t minutes = 25;
    for (bool dark : {true, false}) {
        palette_ = build_palette(dark);
        apply_theme(dark);
        frame([&](const Ui& ui) {
            Card(ui, [&] {
                SectionHeading(ui, palette_.text_weak, "Durations");
                SliderRow(ui, "Focus", minutes, 240, Language::English);
                ToggleRow(ui, "Sound", "A chime when a session or break ends.", on);
                ToggleRow(ui, "", std::nullopt, on);
            });
            TintedPanel(fade(palette_.accent, 0.22), [&] { LinkButton(ui, "In the flow? +5 min", palette_.accent_text); });
            SecondaryButton(ui, "", false);
            LinkButton(ui, std::string_view(), palette_.text);
            Label(ui, 15, palette_.text, std::string_view());
            WrappedLabel(ui, 12, palette_.text_weak, std::string_view());
            ProgressBar(ui, 2.0, palette_.rest);
            StatTile(ui, "3", palette_.accent_text, "Sessions");
        });
    }
    EXPECT_EQ(minutes, 25u);
    EXPECT_TRUE(on);
}

TEST_F(Widgets, CardSpansTheAvailableWidthAndWrapsItsContent) {
    ImVec2 min, max, inner;
    frame([&](const Ui& ui) {
        Card(ui, [&] {
            inner = ImVec2(available_width(), 0);
            ImGui::Dummy(ImVec2(10, 50));
        });
        // ImGui reports the rectangle of the last item, so this must directly follow Card, whose
        // whole area counts as that item.
        min = ImGui::GetItemRectMin();
        max = ImGui::GetItemRectMax();
    });
    // 460 - 16 = 444 for the card, 444 - 32 = 412 inside it, and 16 + 50 + 16 = 82 in height.
    const float window_content = 460.0f - 2 * 8.0f;  // window padding 8
    EXPECT_EQ(max.x - min.x, window_content);
    EXPECT_EQ(inner.x, window_content - 32.0f);  // margin 16 on both sides
    EXPECT_EQ(max.y - min.y, 16.0f + 50.0f + 16.0f);
}

TEST_F(Widgets, DisabledSecondaryButtonIgnoresClicks) {
    ImVec2 centre;
    auto draw = [&](bool enabled) {
        bool clicked = false;
        frame([&](const Ui& ui) {
            clicked = SecondaryButton(ui, "Reset", enabled);
            centre = ImVec2((ImGui::GetItemRectMin().x + ImGui::GetItemRectMax().x) / 2,
                            (ImGui::GetItemRectMin().y + ImGui::GetItemRectMax().y) / 2);
            EXPECT_GE(ImGui::GetItemRectSize().x, 76.0f);
            EXPECT_EQ(ImGui::GetItemRectSize().y, 40.0f);
        });
        return clicked;
    };
    // This draw only fills in `centre`; without it the pointer would go to (0, 0).
    draw(true);
    // The same press and release is made for both states. The enabled pass shows that the pointer
    // really hits the button, so the disabled pass can't succeed by missing it.
    for (bool enabled : {false, true}) {
        ui_.mouse_at(centre);
        ui_.mouse_down(true);
        bool clicked = draw(enabled);
        ui_.mouse_down(false);
        // Collects a click reported in either the press frame or the release frame.
        clicked |= draw(enabled);
        EXPECT_EQ(clicked, enabled);
    }
}

TEST_F(Widgets, SwitchFlipsOnClickAndAnimatesForATwelfthOfASecond) {
    bool value = false;
    bool changed = false;
    ImVec2 centre;
    auto draw = [&] {
        frame([&](const Ui& ui) {
            changed = ToggleSwitch(ui, value);
            // Half of the 44 x 24 size checked below.
            centre = ImVec2(ImGui::GetItemRectMin().x + 22, ImGui::GetItemRectMin().y + 12);
            EXPECT_EQ(ImGui::GetItemRectSize().x, 44.0f);
            EXPECT_EQ(ImGui::GetItemRectSize().y, 24.0f);
        });
    };
    draw();
    EXPECT_FALSE(animations_in_flight());
    ui_.mouse_at(centre);
    ui_.mouse_down(true);
    draw();
    EXPECT_FALSE(changed);
    ui_.mouse_down(false);
    draw();
    EXPECT_TRUE(changed);
    EXPECT_TRUE(value);
    EXPECT_TRUE(animations_in_flight());
    // `changed` is overwritten by each draw, so the check after the loop sees the last frame only:
    // the change is reported once, not for as long as the animation runs.
    for (int i = 0; i < 5; ++i) draw();  // 5/60 s = 1/12 s
    EXPECT_FALSE(changed);
    EXPECT_FALSE(animations_in_flight());
}

TEST_F(Widgets, SliderFollowsTheDraggedPointerInWholeMinutes) {
    std::uint32_t minutes = 25;
    bool changed = false;
    ImVec2 rail_min, rail_max;
    auto draw = [&] {
        frame([&](const Ui& ui) {
            changed = SliderRow(ui, "Focus", minutes, 60, Language::English);
            rail_min = ImGui::GetItemRectMin();
            rail_max = ImGui::GetItemRectMax();
        });
    };
    draw();
    EXPECT_EQ(rail_max.x - rail_min.x, 460.0f - 16.0f - 16.0f);  // available width − 16
    const float y = (rail_min.y + rail_max.y) / 2;
    // One pixel inside the left end must give 1, not 0, and already in the frame of the press.
    ui_.mouse_at(ImVec2(rail_min.x + 1, y));
    ui_.mouse_down(true);
    draw();
    EXPECT_TRUE(changed);
    EXPECT_EQ(minutes, 1u);
    // The button is still held from the press, so the slider keeps following a pointer outside its
    // rail and stops at the maximum of 60.
    ui_.mouse_at(ImVec2(rail_max.x + 50, y));  // dragged beyond the end
    draw();
    EXPECT_EQ(minutes, 60u);
    ui_.mouse_down(false);
    draw();
    EXPECT_FALSE(changed);
}

TEST_F(Widgets, SliderValueTextFollowsTheHandleInTheSameFrame) {
    std::uint32_t goal = 16;
    std::vector<std::uint32_t> asked;
    // Records each value it is asked to format, which shows when and how often the slider builds
    // its text.
    const SliderValueText sessions = [&](std::uint32_t n) {
        asked.push_back(n);
        return std::to_string(n) + " sessions";
    };
    ImVec2 rail_min, rail_max;
    bool changed = false;
    auto draw = [&] {
        // Emptied before each frame, so the comparisons below also require exactly one call per
        // draw.
        asked.clear();
        frame([&](const Ui& ui) {
            changed = SliderRow(ui, "Weekly goal", goal, 60, sessions);
            rail_min = ImGui::GetItemRectMin();
            rail_max = ImGui::GetItemRectMax();
        });
    };
    draw();
    // The braces make a list with the single element 16, not sixteen elements.
    EXPECT_EQ(asked, std::vector<std::uint32_t>{16});
    EXPECT_FALSE(changed);
    ui_.mouse_at(ImVec2(rail_max.x - 1, (rail_min.y + rail_max.y) / 2));
    ui_.mouse_down(true);
    draw();
    EXPECT_TRUE(changed);
    EXPECT_EQ(goal, 60u);
    // A text built before the press was handled would have recorded 16 here.
    EXPECT_EQ(asked, std::vector<std::uint32_t>{60}) << "the text of the frame that moved shows the new value";
    ui_.mouse_down(false);
    draw();
    EXPECT_FALSE(changed);
}

}  // namespace
}  // namespace fernlark

/*
 * Draws one frame of the main window: a row of tab buttons, then a scrolling child that holds the
 * chosen page. The tab bar runs first and writes a click straight into the page context, so the
 * switch further down already picks the new page. The opening and closing calls of the keyboard
 * focus enclose all drawing, which puts the tab buttons and the page's controls into one focus
 * order. Column width and indent are worked out inside the child, from the room that is left
 * there.
 */
#include "ui/page_frame.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <array>

#include "text/text.hpp"
#include "text/texts.hpp"
#include "ui/accessible.hpp"
#include "ui/keyboard_focus.hpp"
#include "ui/settings_view.hpp"
#include "ui/stats_view.hpp"
#include "ui/timer_layout.hpp"
#include "ui/timer_view.hpp"

namespace fernlark {
namespace {

constexpr float kMaxColumn = 420.0f;
const ImVec2 kPanelMargin(16.0f, 12.0f);
constexpr float kTabMinWidth = 104.0f;
constexpr float kTabHeight = 30.0f;
constexpr float kTabGap = 2.0f;
constexpr float kTabBarMargin = 3.0f;

void draw_tab_bar(PageContext& page) {
    const Ui ui = page.ui();
    constexpr std::array<Tab, 3> tabs{Tab::Timer, Tab::Statistics, Tab::Settings};
    std::array<float, 3> widths{};
    // Starts with the gaps between the tabs, 2 × 2 = 4 px. Three tabs at minimum width then give
    // 312 + 4 = 316, and the margins make the bar 322 px wide.
    float content = kTabGap * (tabs.size() - 1);
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        widths[i] = std::max(kTabMinWidth, text_size(page.fonts.get(14), tab_label(tabs[i], page.language)).x + 8.0f);
        content += widths[i];
    }
    const ImVec2 bar(content + 2.0f * kTabBarMargin, kTabHeight + 2.0f * kTabBarMargin);
    const float room = available_width();
    // In a window narrower than the bar the offset stays 0, so the bar starts at the left edge and
    // not outside it.
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, std::floor((room - bar.x) * 0.5f)));
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    ImGui::GetWindowDrawList()->AddRectFilled(origin, ImVec2(origin.x + bar.x, origin.y + bar.y),
                                              widget_fills(page.palette.dark).tab_bar, 10.0f);
    float x = origin.x + kTabBarMargin;
    AccessibleGroup tab_list(AccessibleRole::PageTabList, "", "##tabs");
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        const bool current = page.tab == tabs[i];
        ButtonLook look;
        look.fill = current ? page.palette.card : 0;
        look.rounding = 8.0f;
        look.px = 14;
        look.label_colour = current ? page.palette.text : page.palette.text_weak;
        ImGui::SetCursorScreenPos(ImVec2(x, origin.y + kTabBarMargin));
        // The three buttons share the label "##tab"; the pushed index is what keeps their IDs
        // apart.
        ImGui::PushID(static_cast<int>(i));
        if (PaintedButton(ui, "##tab", tab_label(tabs[i], page.language), ImVec2(widths[i], kTabHeight), look)) {
            page.tab = tabs[i];
        }
        using namespace accessible_state;
        // A tab clicked now is the page drawn below in this very frame.
        const bool selected = page.tab == tabs[i];
        AccessibleItem(AccessibleRole::PageTab, tab_label(tabs[i], page.language), kSelectable | (selected ? kSelected : 0));
        if (ImGui::IsItemHovered()) Tooltip(fill(texts::kTabTooltip(page.language), {std::to_string(i + 1)}));
        ImGui::PopID();
        x += widths[i] + kTabGap;
    }
    // Placing the buttons moved the cursor about. Going back to the origin and laying one item the
    // size of the whole bar makes the following content start below it, margins included.
    ImGui::SetCursorScreenPos(origin);
    ImGui::Dummy(bar);
}

}  // namespace

ColumnGeometry column_geometry(float available) {
    // With 501 px available the column is 420 wide and the indent (501 - 420) / 2 = 40.5; with 300
    // px it fills the width and the indent is 0.
    ColumnGeometry g;
    g.width = std::min(available, kMaxColumn);
    g.indent = round_to_32nd(std::max(0.0f, (available - g.width) / 2.0f));
    return g;
}

void draw_page_frame(PageContext& page) {
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->Pos);
    ImGui::SetNextWindowSize(viewport->Size);
    // These three styles are read by Begin and popped right after it, so they do not reach the
    // child or popups opened by the page. A fourth push here would need the count in PopStyleVar
    // raised as well.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, kPanelMargin);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    constexpr ImGuiWindowFlags kPanel = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                        ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                                        ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoScrollWithMouse |
                                        ImGuiWindowFlags_NoNavInputs;
    // The keyboard moves through the page's own controls (the toolkit's
    // navigation serves the drop-down list's popup only).
    KeyboardFocus& keys = keyboard_focus();
    // Must come before the first control: it empties this frame's list and settles where Tab
    // moved, which the controls ask about while they draw.
    keys.begin_frame();
    ImGui::Begin("##fernlark", nullptr, kPanel);
    ImGui::PopStyleVar(3);

    draw_tab_bar(page);
    Space(8.0f);

    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
    ImGui::BeginChild("##page", ImVec2(0.0f, 0.0f), false, ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoNavInputs);
    ImGui::PopStyleVar();
    const ColumnGeometry column = column_geometry(available_width());
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + column.indent);
    ImGui::BeginGroup();
    {
        // The inner block makes both objects end before EndGroup, while the group and the child
        // are still open.
        RightEdge edge(ImGui::GetCursorScreenPos().x + column.width);
        AccessibleGroup panel(AccessibleRole::Panel, tab_label(page.tab, page.language), "##page");
        switch (page.tab) {
            case Tab::Timer: show_timer_page(page, column.width); break;
            case Tab::Statistics: show_stats_page(page, column.width); break;
            case Tab::Settings: show_settings_page(page, column.width); break;
        }
    }
    ImGui::EndGroup();
    ImGui::EndChild();
    ImGui::End();
    // Called last, when every control of the bar and the page has been registered; the next
    // begin_frame steps through this list.
    keys.end_frame();
}

}  // namespace fernlark

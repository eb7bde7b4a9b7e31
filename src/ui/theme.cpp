/*
 * Builds a complete ImGui style for dark or light mode and installs it. build_style starts from
 * ImGui's own colours, replaces those listed with colours from the app's palette and widget fills,
 * then sets sizes and rounding. It touches no global state; apply_theme does that.
 */
#include "ui/theme.hpp"

namespace fernlark {
namespace {

ImVec4 v4(ImU32 c) { return ImGui::ColorConvertU32ToFloat4(c); }

}  // namespace

ImGuiStyle build_style(bool dark) {
    ImGuiStyle style;
    if (dark) {
        // The base has to come first: it writes the whole colour table and would undo the
        // assignments below. Colours not listed there keep its values.
        ImGui::StyleColorsDark(&style);
    } else {
        ImGui::StyleColorsLight(&style);
    }
    const Palette p = build_palette(dark);
    const WidgetFills fills = widget_fills(dark);
    ImVec4* c = style.Colors;

    c[ImGuiCol_WindowBg] = v4(p.background);
    // Fully transparent, so child regions show the window's background.
    c[ImGuiCol_ChildBg] = ImVec4(0, 0, 0, 0);
    c[ImGuiCol_PopupBg] = v4(p.card);
    c[ImGuiCol_TableRowBgAlt] = v4(p.background);
    c[ImGuiCol_FrameBg] = v4(fills.sunken);
    c[ImGuiCol_FrameBgHovered] = v4(fills.hovered);
    c[ImGuiCol_FrameBgActive] = v4(p.accent);
    c[ImGuiCol_Text] = v4(p.text);
    c[ImGuiCol_TextDisabled] = v4(p.text_weak);
    c[ImGuiCol_TextSelectedBg] = v4(p.accent);
    c[ImGuiCol_Border] = v4(p.border);
    c[ImGuiCol_BorderShadow] = ImVec4(0, 0, 0, 0);
    c[ImGuiCol_Separator] = v4(p.border);
    // Hovered and active match the resting colour, so separators do not react to the pointer.
    c[ImGuiCol_SeparatorHovered] = v4(p.border);
    c[ImGuiCol_SeparatorActive] = v4(p.border);
    c[ImGuiCol_SliderGrab] = v4(p.accent);
    c[ImGuiCol_SliderGrabActive] = v4(p.accent);
    c[ImGuiCol_CheckMark] = v4(p.text);
    // Buttons that set no fill of their own.
    c[ImGuiCol_Button] = v4(dark ? rgb(0x3C3C3C) : rgb(0xE6E6E6));
    c[ImGuiCol_ButtonHovered] = v4(dark ? rgb(0x464646) : rgb(0xDCDCDC));
    c[ImGuiCol_ButtonActive] = v4(dark ? rgb(0x373737) : rgb(0xA5A5A5));
    // Selectable rows of drop-down lists.
    c[ImGuiCol_Header] = v4(p.accent);
    c[ImGuiCol_HeaderHovered] = v4(fills.hovered);
    c[ImGuiCol_HeaderActive] = v4(p.accent);
    c[ImGuiCol_ScrollbarBg] = ImVec4(0, 0, 0, 0);
    c[ImGuiCol_NavHighlight] = v4(p.accent);

    // Spacing: 8 px across and 3 px down after each widget, 4 × 1 px inside
    // buttons; every widget corner rounded by 8 and drawn without an outline.
    style.ItemSpacing = ImVec2(8.0f, 3.0f);
    style.FramePadding = ImVec2(4.0f, 1.0f);
    style.FrameRounding = 8.0f;
    style.GrabRounding = 8.0f;
    style.PopupRounding = 8.0f;
    style.FrameBorderSize = 0.0f;
    style.WindowBorderSize = 0.0f;
    style.ChildBorderSize = 0.0f;
    // Popups alone keep an outline, which sets them off from cards of the same fill.
    style.PopupBorderSize = 1.0f;
    style.WindowPadding = ImVec2(8.0f, 8.0f);
    style.ScrollbarSize = 10.0f;
    return style;
}

// Replaces the entire global style, so scaling or tweaks applied to it earlier are lost and must
// be repeated afterwards. An ImGui context must exist.
void apply_theme(bool dark) { ImGui::GetStyle() = build_style(dark); }

}  // namespace fernlark

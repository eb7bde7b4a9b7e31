/*
 * Closes hand-placed rows, draws separator lines and sets centred text over several lines, working
 * at the current cursor and leaving it below what was drawn.
 */
#include "ui/page_parts.hpp"

#include <algorithm>
#include <cmath>

#include "ui/accessible.hpp"

namespace fernlark {

void EndRow(ImVec2 start, float width, float height) {
    // A row's parts may have left the cursor anywhere; one item over the full row sets the layout
    // height.
    ImGui::SetCursorScreenPos(start);
    ImGui::Dummy(ImVec2(width, height));
}

void Divider(const Ui& ui) {
    Space(8.0f);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    // A whole pixel row keeps the 1 px line sharp.
    const float y = std::floor(at.y);
    ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(at.x, y), ImVec2(at.x + available_width(), y + 1.0f),
                                              ImGui::GetColorU32(ui.palette.border));
    Space(8.0f);
}

void CentredWrappedLabel(const Ui& ui, int px, ImU32 colour, std::string_view text) {
    ImFont* font = ui.fonts.get(px);
    const float width = std::max(1.0f, available_width());
    const char* begin = text.data();
    const char* end = begin + text.size();
    const ImVec2 top = ImGui::GetCursorScreenPos();
    {
        // The pieces stay silent for accessibility; the full text is announced once below.
        AccessibleMute lines_are_one_label;
        while (begin < end) {
            const char* cut = font->CalcWordWrapPositionA(1.0f, begin, end, width);
            // Takes at least one byte per turn, so the loop ends even at a very small width.
            if (cut <= begin) cut = begin + 1;
            CentredLabel(ui, px, colour, std::string_view(begin, static_cast<std::size_t>(cut - begin)));
            begin = cut;
            while (begin < end && *begin == ' ') ++begin;
        }
    }
    AccessibleLabel(text, top, ImVec2(top.x + width, ImGui::GetItemRectMax().y));
}

}  // namespace fernlark

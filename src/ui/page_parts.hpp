#pragma once
// Small layout pieces that the statistics and settings pages share.
#include <imgui.h>

#include <string_view>

#include "ui/widgets.hpp"

namespace fernlark {

// Ends a row that starts at `start`, spans `width` and is `height` high.
void EndRow(ImVec2 start, float width, float height);

// 8 px of space, a 1 px `border` line across the available width that takes
// no room of its own, and 8 px of space.
void Divider(const Ui& ui);

// A text centred on the available width, broken at spaces (or anywhere, for
// a long word such as a path) into centred lines when it does not fit.
void CentredWrappedLabel(const Ui& ui, int px, ImU32 colour, std::string_view text);

}  // namespace fernlark

#pragma once
// The timer page: phase header, the dial, the intention field, the controls,
// the undo notice or the offer of extra focus, and the day and week card.
#include "ui/page_frame.hpp"

namespace fernlark {

// Draws the page into the current column of `width` px. Appends the user's
// requests to page.actions; never touches the engine.
void show_timer_page(PageContext& page, float width);

}  // namespace fernlark

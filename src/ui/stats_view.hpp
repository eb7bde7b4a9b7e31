#pragma once
// The statistics page.
#include "ui/page_frame.hpp"

namespace fernlark {

// Draws the page into the current column of `width` px.
void show_stats_page(PageContext& page, float width);

}  // namespace fernlark

#pragma once
// Dear ImGui's colours and sizes for the light or the dark theme.
#include <imgui.h>

#include "ui/palette.hpp"

namespace fernlark {

// The toolkit's built-in colours of that theme with the program's overrides,
// and the program's spacing, rounding and outline choices.
ImGuiStyle build_style(bool dark);

// Installs build_style(dark) in the current context. The caller applies it
// only when the effective theme changes.
void apply_theme(bool dark);

}  // namespace fernlark

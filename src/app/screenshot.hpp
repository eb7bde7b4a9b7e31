#pragma once
#include <optional>
#include <string>

#include "platform/sdl_window.hpp"

namespace fernlark {

// Writes the capture as PNG or BMP, chosen by the path's extension (any case).
// Returns the reason when it could not.
std::optional<std::string> write_image(const std::string& path, const Capture& capture);

}  // namespace fernlark

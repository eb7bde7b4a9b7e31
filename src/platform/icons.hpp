#pragma once
// The program's icon, embedded as raw pixels: RGBA, 8 bits per channel, rows
// top to bottom. The window uses the 64 x 64 picture, the tray the 32 x 32 one.
#include <cstddef>
#include <cstdint>
#include <span>

namespace fernlark {

inline constexpr int kWindowIconSize = 64;
inline constexpr int kTrayIconSize = 32;

struct IconImage {
    int width;
    int height;
    std::span<const std::uint8_t> rgba;  // width * height * 4 bytes
};

IconImage window_icon();  // 64 x 64, 16 384 bytes
IconImage tray_icon();    // 32 x 32, 4 096 bytes

// The same pixels as a plain pointer, for APIs that take one.
inline const std::uint8_t* window_icon_rgba() { return window_icon().rgba.data(); }

}  // namespace fernlark

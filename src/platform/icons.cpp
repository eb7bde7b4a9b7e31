#include "platform/icons.hpp"

namespace fernlark {

namespace icon_pixels {
// Defined in the source file that tools/make_icons.cpp writes at build time.
extern const unsigned char kIcon64[kWindowIconSize * kWindowIconSize * 4];
extern const unsigned char kIcon32[kTrayIconSize * kTrayIconSize * 4];
}  // namespace icon_pixels

IconImage window_icon() {
    return {kWindowIconSize, kWindowIconSize, {reinterpret_cast<const std::uint8_t*>(icon_pixels::kIcon64), sizeof icon_pixels::kIcon64}};
}

IconImage tray_icon() {
    return {kTrayIconSize, kTrayIconSize, {reinterpret_cast<const std::uint8_t*>(icon_pixels::kIcon32), sizeof icon_pixels::kIcon32}};
}

}  // namespace fernlark

#pragma once
// The program's icon, embedded as raw pixels: RGBA, 8 bits per channel, rows
// top to bottom. The window uses the 64 x 64 picture, the tray the 32 x 32 one
// and, for panels of other sizes, 16, 22 and 48 px as well. The same drawing
// is installed as PNG files and an SVG in the hicolor icon theme, where
// find_installed_icon looks for it.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace fernlark {

inline constexpr int kWindowIconSize = 64;
inline constexpr int kTrayIconSize = 32;
// Every size the program carries, smallest first.
inline constexpr int kEmbeddedIconSizes[] = {16, 22, 32, 48, 64};
// The sizes a tray offers as pixmaps.
inline constexpr int kTrayPixmapSizes[] = {16, 22, 32, 48};

struct IconImage {
    int width;
    int height;
    std::span<const std::uint8_t> rgba;  // width * height * 4 bytes
};

IconImage window_icon();  // 64 x 64, 16 384 bytes
IconImage tray_icon();    // 32 x 32, 4 096 bytes
// One of kEmbeddedIconSizes; an empty image (0 x 0) for any other size.
IconImage icon_of_size(int size);

// The same pixels as a plain pointer, for APIs that take one.
inline const std::uint8_t* window_icon_rgba() { return window_icon().rgba.data(); }

// Where the installed icon was found.
struct InstalledIcon {
    // Empty when the desktop finds the icon by its name alone (it lies under a
    // directory of XDG_DATA_HOME or XDG_DATA_DIRS); otherwise the "icons"
    // directory under the program's own prefix, for hosts that take a theme path.
    std::filesystem::path theme_path;
};

// Looks for the application ID's icon in the hicolor theme under
// $XDG_DATA_HOME (default ~/.local/share), $XDG_DATA_DIRS (default
// /usr/local/share:/usr/share), then under the prefix of the running binary
// (`exe`: the binary's path, normally /proc/self/exe resolved); nothing when
// the program is not installed.
std::optional<InstalledIcon> find_installed_icon(const std::filesystem::path& exe);
std::optional<InstalledIcon> find_installed_icon();

}  // namespace fernlark

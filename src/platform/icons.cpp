/*
 * Hands out the embedded icon pixels as non-owning views and finds out whether the same icon is
 * installed on disk. The picture functions share one helper that pairs a static pixel array with
 * its size, so a view stays valid for the whole run and nothing is copied or freed. The search
 * asks the desktop's data directories first, because an icon found there needs no theme path. Only
 * then does it climb from the binary's own location and return the directory it found.
 */
#include "platform/icons.hpp"

#include <system_error>
#include <vector>

#include "platform/app_id.hpp"
#include "platform/environment.hpp"

namespace fernlark {

namespace icon_pixels {
// Defined in the source file that tools/make_icons.cpp writes at build time.
extern const unsigned char kIcon16[16 * 16 * 4];
extern const unsigned char kIcon22[22 * 22 * 4];
extern const unsigned char kIcon32[32 * 32 * 4];
extern const unsigned char kIcon48[48 * 48 * 4];
extern const unsigned char kIcon64[64 * 64 * 4];
}  // namespace icon_pixels

namespace {

template <std::size_t N>
IconImage image(int size, const unsigned char (&pixels)[N]) {
    // The byte count comes from the array's type: for size 64 it is 64 * 64 * 4 = 16384, which
    // matches the width * height * 4 that IconImage promises.
    return {size, size, {reinterpret_cast<const std::uint8_t*>(pixels), N}};
}

bool holds_icon(const std::filesystem::path& icons_dir) {
    const std::filesystem::path hicolor = icons_dir / "hicolor";
    const std::string png = std::string(kApplicationId) + ".png";
    std::error_code ec;
    for (const char* size : {"48x48", "64x64", "32x32", "128x128", "256x256"}) {
        // With the error code a missing or unreadable directory counts as "no icon" instead of
        // throwing; ec itself is not looked at.
        if (std::filesystem::is_regular_file(hicolor / size / "apps" / png, ec)) return true;
    }
    return std::filesystem::is_regular_file(hicolor / "scalable" / "apps" / (std::string(kApplicationId) + ".svg"), ec);
}

// The data directories the desktop searches, in its order.
std::vector<std::filesystem::path> data_dirs() {
    std::vector<std::filesystem::path> dirs;
    const auto home_data = env_text("XDG_DATA_HOME");
    if (home_data && !home_data->empty()) {
        dirs.emplace_back(*home_data);
    } else if (const auto home = env_text("HOME"); home && !home->empty()) {
        dirs.push_back(std::filesystem::path(*home) / ".local" / "share");
    }
    auto list = env_text("XDG_DATA_DIRS");
    // An empty variable is treated like an unset one.
    if (!list || list->empty()) list = "/usr/local/share:/usr/share";
    std::size_t start = 0;
    while (start <= list->size()) {
        const std::size_t end = std::min(list->find(':', start), list->size());
        // Empty entries are skipped: "/a::/b" gives "/a" (0 to 2), nothing at 3, then "/b" (4 to
        // 6). The next start, 7, is past the size of 6 and ends the loop.
        if (end > start) dirs.emplace_back(list->substr(start, end - start));
        start = end + 1;
    }
    return dirs;
}

}  // namespace

IconImage window_icon() { return image(64, icon_pixels::kIcon64); }

IconImage tray_icon() { return image(32, icon_pixels::kIcon32); }

IconImage icon_of_size(int size) {
    switch (size) {
        case 16: return image(16, icon_pixels::kIcon16);
        case 22: return image(22, icon_pixels::kIcon22);
        case 32: return image(32, icon_pixels::kIcon32);
        case 48: return image(48, icon_pixels::kIcon48);
        case 64: return image(64, icon_pixels::kIcon64);
        default: return {0, 0, {}};
    }
}

std::optional<InstalledIcon> find_installed_icon(const std::filesystem::path& exe) {
    for (const auto& dir : data_dirs()) {
        // Relative entries are passed over, so the result doesn't depend on the working directory.
        if (dir.is_absolute() && holds_icon(dir / "icons")) return InstalledIcon{};
    }
    // <prefix>/bin/fernlark, or a helper one level further down (<prefix>/libexec/fernlark/...).
    if (!exe.empty()) {
        std::filesystem::path prefix = exe.parent_path().parent_path();
        // For /opt/f/bin/fernlark the first try is /opt/f/share/icons. For
        // /opt/f/libexec/fernlark/helper it is /opt/f/libexec/share/icons, and the second try
        // reaches /opt/f/share/icons. The count also ends the climb at "/", whose parent is "/"
        // again.
        for (int up = 0; up < 2 && !prefix.empty(); ++up, prefix = prefix.parent_path()) {
            const std::filesystem::path icons = prefix / "share" / "icons";
            if (holds_icon(icons)) return InstalledIcon{icons};
        }
    }
    return std::nullopt;
}

std::optional<InstalledIcon> find_installed_icon() {
    std::error_code ec;
    // If the link cannot be read the path is empty, and only the data directories are searched.
    return find_installed_icon(std::filesystem::read_symlink("/proc/self/exe", ec));
}

}  // namespace fernlark

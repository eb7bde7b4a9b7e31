/*
 * Writes an RGBA capture to disk through stb_image_write. The extension is checked before the disk
 * is touched, so an unsupported path creates no file. A probe open then separates file system
 * errors from encoding errors, since the stb writers only report success or failure.
 */
#include "app/screenshot.hpp"

#include <stb_image_write.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace fernlark {

std::optional<std::string> write_image(const std::string& path, const Capture& capture) {
    std::string ext = std::filesystem::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext != ".png" && ext != ".bmp") {
        return ext.empty() ? std::string("the path has no extension (use .png or .bmp)")
                           : "unsupported image format \"" + ext.substr(1) + "\" (use .png or .bmp)";
    }
    // Open once ourselves to learn the system's reason when the file cannot be made.
    if (FILE* probe = std::fopen(path.c_str(), "wb")) {
        // Opening with "wb" has already emptied a file that stood here; the stb writer opens the
        // path again by name.
        std::fclose(probe);
    } else {
        return std::string(std::strerror(errno));
    }
    // Rows must be tightly packed RGBA: the PNG stride is width * 4 bytes, so 800 pixels give
    // 3200, and the BMP writer takes no stride at all.
    const int ok = ext == ".png"
                       ? stbi_write_png(path.c_str(), capture.width, capture.height, 4, capture.rgba.data(), capture.width * 4)
                       : stbi_write_bmp(path.c_str(), capture.width, capture.height, 4, capture.rgba.data());
    if (ok == 0) return std::string("could not encode the image");
    return std::nullopt;
}

}  // namespace fernlark

/*
 * Decodes an image file into rows of RGBA bytes, from which tests read single pixels as 0xRRGGBB
 * to compare with theme colours.
 */
#pragma once
// A screenshot the program wrote, decoded with stb_image.
#include <stb_image.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fltest {

struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    std::uint32_t rgb(int x, int y) const {
        // Rows lie one after another without padding, four bytes a pixel. In an image 460 wide,
        // (2, 1) starts at (460 + 2) * 4 = 1848. Coordinates are not checked.
        const unsigned char* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
        return (p[0] << 16) | (p[1] << 8) | p[2];
    }
};

inline std::optional<Image> load_image(const std::string& path) {
    Image img;
    int channels = 0;
    unsigned char* data = stbi_load(path.c_str(), &img.width, &img.height, &channels, 4);
    if (!data) return std::nullopt;
    // Copied so that the decoder's buffer can be freed at once.
    img.rgba.assign(data, data + static_cast<std::size_t>(img.width) * img.height * 4);
    stbi_image_free(data);
    return img;
}

}  // namespace fltest

#include "ui/fonts.hpp"

#include <imgui_internal.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace fernlark {
namespace {

// Latin-1 (with "·" and "ë"), the en dash and the ellipsis.
constexpr ImWchar kTextRanges[] = {0x0020, 0x00FF, 0x2013, 0x2013, 0x2026, 0x2026, 0};
// "0".."9", ":", " " and the letters of "min".
constexpr ImWchar kDialRanges[] = {0x0020, 0x0020, 0x0030, 0x003A, 0x0069, 0x0069, 0x006D, 0x006E, 0};

std::uint32_t be32(const std::vector<char>& d, std::size_t at) {
    auto b = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(d[at + i])); };
    return (b(0) << 24) | (b(1) << 16) | (b(2) << 8) | b(3);
}

// The checks stb_truetype makes with an assertion, made here without one: a
// known signature and, for a collection, a face index that exists.
bool looks_like_font(const std::vector<char>& data, int index) {
    if (data.size() < 12 || index < 0) return false;
    const std::uint32_t tag = be32(data, 0);
    const bool single = tag == 0x00010000u || tag == 0x4F54544Fu /* OTTO */ || tag == 0x74727565u /* true */;
    if (single) return index == 0;
    if (tag != 0x74746366u /* ttcf */) return false;
    const std::uint32_t version = be32(data, 4);
    if (version != 0x00010000u && version != 0x00020000u) return false;
    const std::uint32_t count = be32(data, 8);
    if (static_cast<std::uint32_t>(index) >= count) return false;
    const std::size_t entry = 12 + 4 * static_cast<std::size_t>(index);
    if (entry + 4 > data.size()) return false;
    return be32(data, entry) + 12 <= data.size();
}

std::optional<std::vector<char>> read_font(const SystemFont& font) {
    std::ifstream in(font.path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.eof() && in.fail()) return std::nullopt;
    if (!looks_like_font(data, font.index)) return std::nullopt;
    return data;
}

ImFontConfig config_for(int px, const ImWchar* ranges) {
    ImFontConfig cfg;
    cfg.SizePixels = static_cast<float>(px);
    cfg.GlyphRanges = ranges;
    // Horizontal oversampling keeps small text evenly spaced; the big faces
    // do not need it, and it would double their share of the atlas.
    cfg.OversampleH = px <= 17 ? 2 : 1;
    cfg.OversampleV = 1;
    return cfg;
}

// Adds all faces in the order of Fonts (the 14 px face first: it becomes the
// context's default font, used for tooltips).
Fonts add_faces(ImFontAtlas& atlas, const char* file_data, int file_size, int index) {
    Fonts fonts;
    auto add = [&](int px, const ImWchar* ranges) -> ImFont* {
        ImFontConfig cfg = config_for(px, ranges);
        if (!file_data) return atlas.AddFontDefault(&cfg);
        cfg.FontNo = index;
        // Dear ImGui copies font data that it does not own, once per face:
        // 25 copies of the file. Every face takes the one buffer as owned;
        // build_fonts leaves the ownership with the first face alone.
        cfg.FontDataOwnedByAtlas = true;
        return atlas.AddFontFromMemoryTTF(const_cast<char*>(file_data), file_size, cfg.SizePixels, &cfg, ranges);
    };
    std::size_t first = 0;
    for (std::size_t i = 0; i < kTextSizes.size(); ++i) {
        if (kTextSizes[i] == 14) first = i;
    }
    fonts.text[first] = add(kTextSizes[first], kTextRanges);
    for (std::size_t i = 0; i < kTextSizes.size(); ++i) {
        if (i != first) fonts.text[i] = add(kTextSizes[i], kTextRanges);
    }
    for (std::size_t i = 0; i < kDialSizes.size(); ++i) fonts.dial_faces[i] = add(kDialSizes[i], kDialRanges);
    fonts.from_system = file_data != nullptr;
    return fonts;
}

// Builds the atlas and its RGBA pixels for the renderer's upload, and drops
// the 8-bit pixels the RGBA ones are made from: nothing reads them again.
bool finish(ImFontAtlas& atlas) {
    if (!atlas.Build()) return false;
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    atlas.GetTexDataAsRGBA32(&pixels, &width, &height);
    if (atlas.TexPixelsAlpha8 != nullptr) {
        IM_FREE(atlas.TexPixelsAlpha8);
        atlas.TexPixelsAlpha8 = nullptr;
    }
    return true;
}

}  // namespace

ImFont* Fonts::get(int px) const {
    ImFont* best = nullptr;
    int best_distance = 1 << 30;
    for (std::size_t i = 0; i < kTextSizes.size(); ++i) {
        const int distance = std::abs(kTextSizes[i] - px);
        if (text[i] && distance < best_distance) {
            best = text[i];
            best_distance = distance;
        }
    }
    return best ? best : ImGui::GetFont();
}

DialFace Fonts::dial(int px) const {
    const int clamped = px < kDialMinPx ? kDialMinPx : (px > kDialMaxPx ? kDialMaxPx : px);
    for (std::size_t i = 0; i < kDialSizes.size(); ++i) {
        if (kDialSizes[i] >= clamped && dial_faces[i]) return {dial_faces[i], static_cast<float>(clamped)};
    }
    ImFont* fallback = get(clamped);
    return {fallback, static_cast<float>(clamped)};
}

Fonts build_fonts(ImFontAtlas& atlas, const std::optional<SystemFont>& font) {
    atlas.Clear();
    // A texture as high as the glyphs need, not the next power of two.
    atlas.Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;
    if (font) {
        if (auto data = read_font(*font)) {
            // One copy of the file, owned by the atlas and shared by every size.
            const int size = static_cast<int>(data->size());
            char* owned = static_cast<char*>(IM_ALLOC(data->size()));
            std::memcpy(owned, data->data(), data->size());
            Fonts fonts = add_faces(atlas, owned, size, font->index);
            for (int i = 1; i < atlas.ConfigData.Size; ++i) atlas.ConfigData[i].FontDataOwnedByAtlas = false;
            if (finish(atlas)) return fonts;
            atlas.Clear();
        }
    }
    Fonts fonts = add_faces(atlas, nullptr, 0, 0);
    finish(atlas);
    return fonts;
}

}  // namespace fernlark

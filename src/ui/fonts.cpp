#include "ui/fonts.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fernlark {
namespace {

// Latin-1 (with "·" and "ë"), the en dash and the ellipsis.
constexpr ImWchar kTextRanges[] = {0x0020, 0x00FF, 0x2013, 0x2013, 0x2026, 0x2026, 0};
// "0".."9", ":", " " and the letters of "min".
constexpr ImWchar kDialRanges[] = {0x0020, 0x0020, 0x0030, 0x003A, 0x0069, 0x0069, 0x006D, 0x006E, 0};

// A font file mapped read-only. Package upgrades replace font files by
// renaming, which leaves a mapped file intact.
class MappedFile {
public:
    explicit MappedFile(const std::string& path) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
            void* data = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            if (data != MAP_FAILED) {
                data_ = static_cast<const char*>(data);
                size_ = static_cast<std::size_t>(st.st_size);
            }
        }
        ::close(fd);
    }
    ~MappedFile() {
        if (data_) ::munmap(const_cast<char*>(data_), size_);
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    const char* data() const { return data_; }
    std::size_t size() const { return size_; }
    // Drops the pages read so far from this process; the next read takes
    // them from the page cache again.
    void release() const {
        if (data_) ::madvise(const_cast<char*>(data_), size_, MADV_DONTNEED);
    }

private:
    const char* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace

class FontFiles {
public:
    // The file at `path`, mapped on first use; null when it cannot be read
    // (and tried again next time).
    const MappedFile* get(const std::string& path) {
        auto it = files_.find(path);
        if (it == files_.end()) it = files_.emplace(path, std::make_unique<MappedFile>(path)).first;
        if (it->second->data()) return it->second.get();
        files_.erase(it);
        return nullptr;
    }
    void release() const {
        for (const auto& [path, file] : files_) file->release();
    }

private:
    std::map<std::string, std::unique_ptr<MappedFile>> files_;
};

std::shared_ptr<FontFiles> make_font_files() { return std::make_shared<FontFiles>(); }

namespace {

std::uint32_t be32(const char* d, std::size_t at) {
    auto b = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(d[at + i])); };
    return (b(0) << 24) | (b(1) << 16) | (b(2) << 8) | b(3);
}

// The checks stb_truetype makes with an assertion, made here without one: a
// known signature and, for a collection, a face index that exists.
bool looks_like_font(const char* data, std::size_t size, int index) {
    if (size < 12 || index < 0) return false;
    const std::uint32_t tag = be32(data, 0);
    const bool single = tag == 0x00010000u || tag == 0x4F54544Fu /* OTTO */ || tag == 0x74727565u /* true */;
    if (single) return index == 0;
    if (tag != 0x74746366u /* ttcf */) return false;
    const std::uint32_t version = be32(data, 4);
    if (version != 0x00010000u && version != 0x00020000u) return false;
    const std::uint32_t count = be32(data, 8);
    if (static_cast<std::uint32_t>(index) >= count) return false;
    const std::size_t entry = 12 + 4 * static_cast<std::size_t>(index);
    if (entry + 4 > size) return false;
    return be32(data, entry) + 12 <= size;
}

ImFontConfig config_for(int px, const ImWchar* ranges, float scale) {
    ImFontConfig cfg;
    cfg.SizePixels = static_cast<float>(px) * scale;
    cfg.GlyphRanges = ranges;
    // Horizontal oversampling keeps small text evenly spaced; the big faces
    // do not need it, and it would double their share of the atlas.
    cfg.OversampleH = px <= 17 ? 2 : 1;
    cfg.OversampleV = 1;
    return cfg;
}

// A mapped font file, never owned by the atlas (null: the built-in font).
struct FaceData {
    char* data = nullptr;
    int size = 0;
    int index = 0;
};

std::optional<FaceData> load_face(FontFiles& files, const SystemFont& font) {
    const MappedFile* file = files.get(font.path);
    if (!file || file->size() > static_cast<std::size_t>(INT32_MAX)) return std::nullopt;
    if (!looks_like_font(file->data(), file->size(), font.index)) return std::nullopt;
    // Dear ImGui takes the data as writable but only reads it.
    return FaceData{const_cast<char*>(file->data()), static_cast<int>(file->size()), font.index};
}

bool in_ranges(const ImWchar* ranges, char32_t c) {
    for (; ranges[0] != 0; ranges += 2) {
        if (c >= ranges[0] && c <= ranges[1]) return true;
    }
    return false;
}

bool is_user_size(int px) {
    for (int size : kUserTextSizes) {
        if (size == px) return true;
    }
    return false;
}

// The missing-glyph box of a text face: an outline about as high as a
// capital, standing on the baseline. It is the face's fallback glyph, so
// every character the face lacks (U+FFFD too) is drawn as the box. It sits
// on a control character, which no text draws, rather than on U+FFFD: a
// glyph at U+FFFD would make each face's lookup table span all 64 K
// characters, the largest part of a rebuild.
constexpr ImWchar kBoxCodepoint = 0x0001;

struct BoxGlyph {
    int rect = -1;
    int px = 0;
    ImFont* font = nullptr;
};

BoxGlyph add_box_glyph(ImFontAtlas& atlas, ImFont* font, int px) {
    const int width = std::max(4, static_cast<int>(std::lround(px * 0.5)));
    const int height = std::max(6, static_cast<int>(std::lround(px * 0.65)));
    const float top = std::round(px * 0.8f) - static_cast<float>(height);
    const float side = std::max(1.0f, std::round(px * 0.08f));
    font->FallbackChar = kBoxCodepoint;
    return BoxGlyph{atlas.AddCustomRectFontGlyph(font, kBoxCodepoint, width, height,
                                                 static_cast<float>(width) + 2.0f * side, ImVec2(side, top)),
                    px, font};
}

void paint_box_glyph(ImFontAtlas& atlas, const BoxGlyph& box) {
    const ImFontAtlasCustomRect* r = atlas.GetCustomRectByIndex(box.rect);
    if (!r || !r->IsPacked() || !atlas.TexPixelsAlpha8) return;
    const int stroke = box.px >= 20 ? 2 : 1;
    for (int y = 0; y < r->Height; ++y) {
        unsigned char* row = atlas.TexPixelsAlpha8 + static_cast<std::size_t>(r->Y + y) * atlas.TexWidth + r->X;
        for (int x = 0; x < r->Width; ++x) {
            const bool edge = x < stroke || y < stroke || x >= r->Width - stroke || y >= r->Height - stroke;
            row[x] = edge ? 0xFF : 0x00;
        }
    }
}

struct Baked {
    Fonts fonts;
    std::vector<BoxGlyph> boxes;
};

// Adds all faces in the order of Fonts (the 14 px face first: it becomes the
// context's default font, used for tooltips). Every face of one file shares
// its one mapping, which the atlas does not own.
Baked add_faces(ImFontAtlas& atlas, const FaceData& main, const std::vector<FaceData>& fallbacks,
                const std::vector<std::vector<ImWchar>>& ranges, float scale) {
    // ranges: [0] program texts, [1] the rest of the user-text set, [2..] one
    // per fallback face.
    Baked baked;
    Fonts& fonts = baked.fonts;
    auto add = [&](int px, const ImWchar* glyphs) -> ImFont* {
        ImFontConfig cfg = config_for(px, glyphs, scale);
        if (!main.data) return atlas.AddFontDefault(&cfg);
        cfg.FontNo = main.index;
        cfg.FontDataOwnedByAtlas = true;  // else the atlas copies it
        return atlas.AddFontFromMemoryTTF(main.data, main.size, cfg.SizePixels, &cfg, glyphs);
    };
    auto add_text_size = [&](std::size_t i) {
        const int px = kTextSizes[i];
        const bool user = is_user_size(px);
        ImFont* font = add(px, ranges[0].data());
        if (user && main.data && ranges[1].size() > 1) {
            // The rarer characters of the main face without oversampling:
            // half the room in the atlas.
            ImFontConfig cfg = config_for(px, ranges[1].data(), scale);
            cfg.MergeMode = true;
            cfg.OversampleH = 1;
            cfg.FontNo = main.index;
            cfg.FontDataOwnedByAtlas = true;  // else the atlas copies it
            atlas.AddFontFromMemoryTTF(main.data, main.size, cfg.SizePixels, &cfg, cfg.GlyphRanges);
        }
        if (user) {
            for (std::size_t f = 0; f < fallbacks.size(); ++f) {
                ImFontConfig cfg = config_for(px, ranges[2 + f].data(), scale);
                cfg.MergeMode = true;
                cfg.OversampleH = 1;  // whole scripts: half the room in the atlas
                cfg.FontNo = fallbacks[f].index;
                cfg.FontDataOwnedByAtlas = true;  // else the atlas copies it
                atlas.AddFontFromMemoryTTF(fallbacks[f].data, fallbacks[f].size, cfg.SizePixels, &cfg, cfg.GlyphRanges);
            }
        }
        fonts.text[i] = font;
        baked.boxes.push_back(add_box_glyph(atlas, font, static_cast<int>(std::round(px * scale))));
    };
    std::size_t first = 0;
    for (std::size_t i = 0; i < kTextSizes.size(); ++i) {
        if (kTextSizes[i] == 14) first = i;
    }
    add_text_size(first);
    for (std::size_t i = 0; i < kTextSizes.size(); ++i) {
        if (i != first) add_text_size(i);
    }
    for (std::size_t i = 0; i < kDialSizes.size(); ++i) fonts.dial_faces[i] = add(kDialSizes[i], kDialRanges);
    fonts.from_system = main.data != nullptr;
    // The mappings are not the atlas's to free.
    if (main.data) {
        for (ImFontConfig& cfg : atlas.ConfigData) cfg.FontDataOwnedByAtlas = false;
    }
    return baked;
}

// Builds the atlas and its RGBA pixels for the renderer's upload, and drops
// the 8-bit pixels the RGBA ones are made from: nothing reads them again.
// Glyphs baked at `scale` times their size, measured in unscaled units.
void unscale_metrics(ImFont* font, float scale) {
    const float k = 1.0f / scale;
    font->FontSize *= k;
    font->Ascent *= k;
    font->Descent *= k;
    for (ImFontGlyph& glyph : font->Glyphs) {
        glyph.X0 *= k;
        glyph.Y0 *= k;
        glyph.X1 *= k;
        glyph.Y1 *= k;
        glyph.AdvanceX *= k;
    }
    font->BuildLookupTable();
}

bool finish(ImFontAtlas& atlas, const std::vector<BoxGlyph>& boxes, float scale) {
    if (!atlas.Build()) return false;
    if (scale != 1.0f) {
        for (ImFont* font : atlas.Fonts) unscale_metrics(font, scale);
    }
    for (const BoxGlyph& box : boxes) {
        paint_box_glyph(atlas, box);
        // Had the toolkit chosen another fallback before the box was added.
        if (box.font->FallbackChar != kBoxCodepoint && box.font->FindGlyphNoFallback(kBoxCodepoint)) {
            box.font->FallbackChar = kBoxCodepoint;
            box.font->BuildLookupTable();
        }
    }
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

Fonts build_fonts(ImFontAtlas& atlas, const FontSources& sources, const GlyphSet& glyphs, float scale) {
    if (!(scale > 0.0f)) scale = 1.0f;
    atlas.Clear();
    // A texture as high as the glyphs need, not the next power of two.
    atlas.Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;
    auto ranges = std::make_shared<std::vector<std::vector<ImWchar>>>();
    ranges->push_back(std::vector<ImWchar>(std::begin(kTextRanges), std::end(kTextRanges)));
    {
        // The user-text sizes hold the program's texts like the others, and the
        // rest of the set besides.
        std::vector<char32_t> rest;
        for (char32_t c : glyphs.characters()) {
            if (!in_ranges(kTextRanges, c)) rest.push_back(c);
        }
        ranges->push_back(ranges_of(rest));
    }

    std::shared_ptr<FontFiles> files = sources.files ? sources.files : make_font_files();
    std::optional<FaceData> main;
    if (sources.main) main = load_face(*files, *sources.main);
    std::vector<FaceData> fallbacks;
    if (main) {
        for (const FallbackFace& face : sources.fallbacks) {
            std::vector<char32_t> wanted;
            for (char32_t c : face.characters) {
                if (glyphs.contains(c)) wanted.push_back(c);
            }
            if (wanted.empty()) continue;
            if (auto data = load_face(*files, face.font)) {
                fallbacks.push_back(*data);
                ranges->push_back(ranges_of(wanted));
            }
        }
        Baked baked = add_faces(atlas, *main, fallbacks, *ranges, scale);
        const bool built = finish(atlas, baked.boxes, scale);
        files->release();
        if (built) {
            baked.fonts.glyphs = glyphs;
            baked.fonts.scale = scale;
            baked.fonts.ranges = std::move(ranges);
            baked.fonts.files = std::move(files);
            return baked.fonts;
        }
        atlas.Clear();
        fallbacks.clear();
        ranges->resize(2);
    }
    Baked baked = add_faces(atlas, FaceData{}, fallbacks, *ranges, scale);
    finish(atlas, baked.boxes, scale);
    baked.fonts.glyphs = glyphs;
    baked.fonts.scale = scale;
    baked.fonts.ranges = std::move(ranges);
    return baked.fonts;
}

Fonts build_fonts(ImFontAtlas& atlas, const std::optional<SystemFont>& font) {
    return build_fonts(atlas, FontSources{font, {}}, GlyphSet::base());
}

}  // namespace fernlark

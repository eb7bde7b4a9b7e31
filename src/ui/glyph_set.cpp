/*
 * Collects 16-bit characters in a bitset and turns them into the glyph ranges Dear ImGui reads.
 * Text enters through add_text and add, which report whether anything was new. Copies of a set
 * share one bitset until add has to write to it. characters lists the set in ascending order,
 * which ranges_of needs to join neighbours.
 */
#include "ui/glyph_set.hpp"

#include "common/unicode.hpp"

namespace fernlark {
namespace {

// U+FFFD stays out: the atlas draws its own missing-glyph box there.
bool drawable(char32_t code) {
    return code >= 0x20 && code <= 0xFFFF && code != 0x7F && !(code >= 0x80 && code < 0xA0) && code != 0xFFFD &&
           !(code >= 0xD800 && code <= 0xDFFF);
}

}  // namespace

GlyphSet GlyphSet::base() {
    GlyphSet set;
    constexpr char32_t kRanges[][2] = {
        {0x0020, 0x007E},  // ASCII
        {0x00A0, 0x024F},  // Latin-1, Latin Extended-A and -B
        {0x2000, 0x206F},  // general punctuation: dashes, quotes, "…"
        {0x2190, 0x21FF},  // arrows
    };
    for (const auto& range : kRanges) {
        for (char32_t c = range[0]; c <= range[1]; ++c) set.bits_->set(c);
    }
    return set;
}

void GlyphSet::own() {
    if (bits_.use_count() > 1) bits_ = std::make_shared<std::bitset<0x10000>>(*bits_);
}

bool GlyphSet::add(char32_t code) {
    // drawable goes first: it rejects codes above 0xFFFF, for which test would throw. Known
    // characters return before own, so they cost no copy.
    if (!drawable(code) || bits_->test(code)) return false;
    own();
    bits_->set(code);
    return true;
}

bool GlyphSet::add_text(std::string_view text) {
    bool added = false;
    for (std::size_t pos = 0; pos < text.size();) {
        const Scalar s = scalar_at(text, pos);
        pos += s.length;
        // With |= add still runs after the first new character; || would skip it.
        if (s.code >= 0) added |= add(static_cast<char32_t>(s.code));
    }
    return added;
}

std::vector<char32_t> GlyphSet::characters() const {
    std::vector<char32_t> out;
    out.reserve(size());
    for (char32_t c = 0; c <= 0xFFFF; ++c) {
        if (bits_->test(c)) out.push_back(c);
    }
    return out;
}

std::vector<ImWchar> GlyphSet::ranges() const { return ranges_of(characters()); }

std::vector<ImWchar> ranges_of(const std::vector<char32_t>& characters) {
    std::vector<ImWchar> out;
    // The characters 41 42 43 61 (hex) become the pairs 41, 43 and 61, 61; an empty list yields
    // just the closing 0.
    for (std::size_t i = 0; i < characters.size();) {
        std::size_t j = i;
        while (j + 1 < characters.size() && characters[j + 1] == characters[j] + 1) ++j;
        out.push_back(static_cast<ImWchar>(characters[i]));
        out.push_back(static_cast<ImWchar>(characters[j]));
        i = j + 1;
    }
    out.push_back(0);
    return out;
}

}  // namespace fernlark

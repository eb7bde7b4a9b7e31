#pragma once
// The characters the font atlas holds for text: the program's own texts,
// Latin Extended, general punctuation and arrows, and every character of the
// user's texts (history, intention, name) as they appear. Dear ImGui as
// packaged draws 16-bit characters only, so the set holds U+0020..U+FFFF.
#include <imgui.h>

#include <bitset>
#include <memory>
#include <string_view>
#include <vector>

namespace fernlark {

class GlyphSet {
public:
    // The characters every atlas holds.
    static GlyphSet base();

    // Adds the characters of `text`; true when one of them was new.
    bool add_text(std::string_view text);
    bool add(char32_t code);
    bool contains(char32_t code) const { return code <= 0xFFFF && bits_->test(code); }
    std::size_t size() const { return bits_->count(); }
    // Every character, in ascending order.
    std::vector<char32_t> characters() const;
    // The set as Dear ImGui glyph ranges (pairs, ended by 0).
    std::vector<ImWchar> ranges() const;

    bool operator==(const GlyphSet& other) const { return *bits_ == *other.bits_; }

private:
    std::shared_ptr<std::bitset<0x10000>> bits_ = std::make_shared<std::bitset<0x10000>>();
    void own();  // copy on write
};

// Glyph ranges for a list of characters in ascending order.
std::vector<ImWchar> ranges_of(const std::vector<char32_t>& characters);

}  // namespace fernlark

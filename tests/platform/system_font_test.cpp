#include "platform/system_font.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <map>
#include <utility>

namespace fernlark {
namespace {

// fontconfig is set up and torn down within each lookup; a second lookup in
// the same process must find the same face again.
TEST(SystemFont, IsFoundAgainAfterTheFirstLookup) {
    const auto first = find_system_font();
    if (!first) GTEST_SKIP() << "fontconfig found no sans-serif font";
    EXPECT_TRUE(std::filesystem::is_regular_file(first->path));
    const auto second = find_system_font();
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->path, first->path);
    EXPECT_EQ(second->index, first->index);
}

using FaceOf = std::map<char32_t, std::pair<std::string, int>>;

FaceOf face_of_each(const std::vector<FallbackFace>& faces) {
    FaceOf out;
    for (const FallbackFace& face : faces) {
        for (char32_t c : face.characters) {
            EXPECT_TRUE(out.emplace(c, std::make_pair(face.font.path, face.font.index)).second)
                << "U+" << std::hex << static_cast<unsigned>(c) << " in two faces";
        }
    }
    return out;
}

std::vector<char32_t> range(char32_t first, char32_t last) {
    std::vector<char32_t> out;
    for (char32_t c = first; c <= last; ++c) out.push_back(c);
    return out;
}

// A set that grows as texts appear: each character is looked up once, and the
// faces are those one lookup of the whole set gives.
TEST(FallbackFaces, LooksUpOnlyCharactersNotSeenBeforeAndGivesTheSameFaces) {
    const auto main = find_system_font();
    if (!main) GTEST_SKIP() << "fontconfig found no sans-serif font";
    FallbackFaces lookup(main);
    std::vector<char32_t> set = range(0x20, 0x7E);
    lookup.faces_for(set);
    EXPECT_EQ(lookup.lookups(), 1);
    lookup.faces_for(set);
    EXPECT_EQ(lookup.lookups(), 1) << "nothing new: no lookup";

    // Letters the main face holds need no lookup once its coverage is known.
    for (char32_t c : range(0x41, 0x5A)) set.push_back(c + 0x100);  // Latin Extended-A
    std::sort(set.begin(), set.end());
    set.erase(std::unique(set.begin(), set.end()), set.end());
    const bool main_holds_all = find_fallback_faces(main, range(0x141, 0x15A)).empty();
    lookup.faces_for(set);
    if (main_holds_all) EXPECT_EQ(lookup.lookups(), 1);

    // Hebrew, then CJK and a character no face has: one lookup each.
    const int before = lookup.lookups();
    for (char32_t c : range(0x5D0, 0x5EA)) set.push_back(c);
    lookup.faces_for(set);
    for (char32_t c : range(0x4E00, 0x4E20)) set.push_back(c);
    set.push_back(0x0378);
    std::sort(set.begin(), set.end());
    const FaceOf grown = face_of_each(lookup.faces_for(set));
    EXPECT_LE(lookup.lookups(), before + 2);
    EXPECT_EQ(grown, face_of_each(find_fallback_faces(main, set)));
    EXPECT_EQ(grown.count(0x0378), 0u);
}

}  // namespace
}  // namespace fernlark

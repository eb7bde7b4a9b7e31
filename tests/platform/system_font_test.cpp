#include "platform/system_font.hpp"

#include <gtest/gtest.h>

#include <filesystem>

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

}  // namespace
}  // namespace fernlark

/*
 * Checks how the data directory is picked from three optional environment values and how it is
 * created. The choice takes the values as arguments, so the table can cover unset, empty and
 * relative ones without changing the process environment. Creation runs in a temporary directory
 * and must not throw when it fails.
 */
#include <gtest/gtest.h>

#include "store/data_dir.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"

namespace fernlark {
namespace {

namespace fs = std::filesystem;

TEST(DataDirectory, ChoiceFollowsTheEnvironmentValues) {
    const std::optional<std::string> unset;
    // The first value wins as it stands, even when relative. The other two count only when
    // absolute, so xdg/relative falls through to home, and relative-home to the working directory.
    const struct {
        std::optional<std::string> fernlark, xdg, home;
        const char* expected;
    } cases[] = {
        {"/srv/fern lark/ä", "/xdg", "/home/u", "/srv/fern lark/ä"},
        {"relative/dir", "/xdg", "/home/u", "relative/dir"},
        {"", "/xdg", "/home/u", ""},  // verbatim, even empty: the working directory
        {unset, "/xdg", "/home/u", "/xdg/Fernlark/data"},
        {unset, "/xdg/", "/home/u", "/xdg/Fernlark/data"},
        {unset, "", "/home/u", "/home/u/.local/share/Fernlark/data"},
        {unset, "xdg/relative", "/home/u", "/home/u/.local/share/Fernlark/data"},
        {unset, unset, "/home/u", "/home/u/.local/share/Fernlark/data"},
        {unset, unset, "", "."},
        {unset, unset, "relative-home", "."},
        {unset, unset, unset, "."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(choose_data_directory(c.fernlark, c.xdg, c.home).lexically_normal(),
                  fs::path(c.expected).lexically_normal())
            << c.fernlark.value_or("(unset)") << " | " << c.xdg.value_or("(unset)") << " | "
            << c.home.value_or("(unset)");
    }
}

TEST(DataDirectory, IsCreatedWithItsParentsAndFailuresAreIgnored) {
    fltest::TempDir dir;
    const fs::path deep = dir / "a" / "b" / "c" / "Fernlark" / "data";
    create_data_directory(deep);
    EXPECT_TRUE(fs::is_directory(deep));

    // A regular file in the place of a parent makes creation fail whatever the permissions are, so
    // the check also works when run as root.
    fltest::write_file((dir / "file").string(), "x");
    EXPECT_NO_THROW(create_data_directory(dir / "file" / "data"));
    EXPECT_NO_THROW(create_data_directory(""));
}

}  // namespace
}  // namespace fernlark

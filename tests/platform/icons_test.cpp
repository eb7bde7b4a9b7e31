/*
 * Checks the built-in icon pictures pixel by pixel, and the search for an installed icon on disk.
 * The picture tests read single pixels through pixel() and compare them with three flat colours.
 * The search tests build a throwaway directory tree, point HOME and the XDG variables into it and
 * pass find_installed_icon the path of a program that is never created. Only the path of that
 * program matters, not its presence.
 */
#include "platform/icons.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>

#include "support/process.hpp"
#include "support/temp_dir.hpp"

namespace fernlark {
namespace {

using Rgba = std::array<int, 4>;
constexpr Rgba kSalmon{0xFF, 0x89, 0x6B, 255};
constexpr Rgba kRed{0xE8, 0x22, 0x04, 255};
constexpr Rgba kWhite{0xFF, 0xFF, 0xFF, 255};

// Rows are stored one after another, four bytes to a pixel. In the 64-pixel icon, (32, 14) starts
// at byte (14 * 64 + 32) * 4 = 3712. There is no range check, so x and y must lie inside the icon.
Rgba pixel(const IconImage& icon, int x, int y) {
    const auto* p = &icon.rgba[(static_cast<size_t>(y) * icon.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

TEST(Icons, HaveTheirSizes) {
    EXPECT_EQ(window_icon().width, 64);
    EXPECT_EQ(window_icon().height, 64);
    // 64 * 64 pixels of 4 bytes make 16384, and 32 * 32 of them make 4096 below.
    EXPECT_EQ(window_icon().rgba.size(), 16384u);
    EXPECT_EQ(tray_icon().width, 32);
    EXPECT_EQ(tray_icon().height, 32);
    EXPECT_EQ(tray_icon().rgba.size(), 4096u);
}

struct PixelCase {
    bool large;
    int x, y;
    Rgba expected;
};

TEST(Icons, ShowSalmonSquareRedSealAndWhiteCheck) {
    // The points lie well inside flat areas, because a pixel on an edge is blended and would match
    // none of the three colours exactly.
    const PixelCase cases[] = {
        {true, 0, 0, kSalmon},    {true, 63, 0, kSalmon},  {true, 0, 63, kSalmon},  {true, 63, 63, kSalmon},
        {true, 32, 14, kRed},     {true, 20, 44, kRed},    // inside the seal, off the check
        {true, 26, 39, kWhite},   {true, 41, 24, kWhite},  {true, 22, 34, kWhite},  // on the check
        {true, 32, 6, kSalmon},   // above the top point
        {false, 0, 0, kSalmon},   {false, 31, 31, kSalmon}, {false, 16, 7, kRed},   {false, 16, 16, kWhite},
    };
    for (const auto& c : cases) {
        const IconImage icon = c.large ? window_icon() : tray_icon();
        EXPECT_EQ(pixel(icon, c.x, c.y), c.expected) << (c.large ? "64" : "32") << " at " << c.x << "," << c.y;
    }
}

TEST(Icons, AreOpaqueWithBlendedEdges) {
    for (const IconImage& icon : {window_icon(), tray_icon()}) {
        // Counts pixels strictly between salmon and red. Salmon and white both have a red channel
        // of 255, so asking for less keeps flat areas and salmon-to-white mixes out.
        int blended = 0;
        for (int y = 0; y < icon.height; ++y) {
            for (int x = 0; x < icon.width; ++x) {
                const Rgba p = pixel(icon, x, y);
                ASSERT_EQ(p[3], 255) << x << "," << y;
                // Between salmon and red the green channel runs from 0x89 down to 0x22.
                if (p[0] != 255 && p[1] > 0x22 && p[1] < 0x89) ++blended;
            }
        }
        EXPECT_GT(blended, 20) << icon.width;
    }
}

// Walking once round the seal just inside the points' radius enters each point once.
TEST(Icons, SealHasFourteenPoints) {
    const IconImage icon = window_icon();
    const double pi = std::acos(-1.0);
    // The limit 0x50 lies between red's green channel, 0x22, and salmon's, 0x89, so a blended
    // pixel goes to one side or the other.
    auto red_at = [&](int step, int steps) {
        const double angle = 2 * pi * step / steps;
        const int x = static_cast<int>(std::floor(32 + 22.2 * std::cos(angle)));
        const int y = static_cast<int>(std::floor(32 + 22.2 * std::sin(angle)));
        return pixel(icon, x, y)[1] < 0x50;
    };
    // The circle is about 139 pixels round (2 * pi * 22.2), so 2000 steps give some 14 to a pixel
    // and no point can be stepped over.
    constexpr int kSteps = 2000;
    int points = 0;
    // Counts each change from not red to red. The last step comes back round to the angle of step
    // 0, so a point lying across the start is not counted twice.
    for (int i = 1; i <= kSteps; ++i) {
        if (red_at(i, kSteps) && !red_at(i - 1, kSteps)) ++points;
    }
    EXPECT_EQ(points, 14);
}

TEST(Icons, EverySizeShowsTheSamePicture) {
    for (int size : kEmbeddedIconSizes) {
        const IconImage icon = icon_of_size(size);
        ASSERT_EQ(icon.width, size);
        ASSERT_EQ(icon.rgba.size(), static_cast<size_t>(size * size * 4));
        EXPECT_EQ(pixel(icon, 0, 0), kSalmon) << size;
        EXPECT_EQ(pixel(icon, size - 1, size - 1), kSalmon) << size;
        // For size 64 this is (32, 16), in the red between the seal's top and the check.
        EXPECT_EQ(pixel(icon, size / 2, size / 4), kRed) << size;  // seal, above the check
    }
    // Equal pointers show that these are the same bytes under two names, not copies.
    EXPECT_EQ(icon_of_size(32).rgba.data(), tray_icon().rgba.data());
    EXPECT_EQ(icon_of_size(64).rgba.data(), window_icon().rgba.data());
    // A size that is not embedded gives an empty icon of width 0 instead of the nearest one, so a
    // caller has to look at the width.
    EXPECT_EQ(icon_of_size(24).width, 0);
}

// Where the desktop looks for the installed icon, and where it does not.
class InstalledIconTest : public ::testing::Test {
protected:
    // Puts the icon in the hicolor theme under `data_dir`.
    void install_into(const std::filesystem::path& data_dir, const std::string& file = "48x48/apps/org.fernlark.Fernlark.png") {
        const auto path = data_dir / "icons/hicolor" / file;
        std::filesystem::create_directories(path.parent_path());
        // The content is not a picture. The search goes by path and name and does not need a
        // readable image.
        fltest::write_file(path.string(), "icon");
    }

    fltest::TempDir root;
    fltest::ScopedEnv home{"HOME", (root / "home").string()};
    // Left unset so that the default below HOME applies, whatever the machine running the tests
    // has set.
    fltest::ScopedEnv data_home{"XDG_DATA_HOME", std::nullopt};
    fltest::ScopedEnv data_dirs{"XDG_DATA_DIRS", (root / "a").string() + ":" + (root / "b").string()};
    std::filesystem::path exe = root / "prefix/bin/fernlark";
};

TEST_F(InstalledIconTest, NotInstalledAnywhere) {
    // Another program's icon and one in the wrong folder must both be passed over, although the
    // prefix itself is one that gets searched.
    install_into(root / "prefix/share", "48x48/apps/other.app.png");
    install_into(root / "prefix/share", "48x48/org.fernlark.Fernlark.png");  // not under apps/
    EXPECT_EQ(find_installed_icon(exe), std::nullopt);
    EXPECT_EQ(find_installed_icon(std::filesystem::path()), std::nullopt);
}

TEST_F(InstalledIconTest, FoundByNameInTheDesktopsDataDirectories) {
    struct Case {
        std::string dir;
        std::string file;
    };
    const Case cases[] = {
        {"home/.local/share", "64x64/apps/org.fernlark.Fernlark.png"},  // XDG_DATA_HOME's default
        {"b", "48x48/apps/org.fernlark.Fernlark.png"},                  // the second of XDG_DATA_DIRS
        {"a", "scalable/apps/org.fernlark.Fernlark.svg"},
    };
    for (const auto& c : cases) {
        fltest::TempDir t;  // an empty tree for each case
        // These hide the fixture's values for one round and put them back at its end, so no case
        // finds an icon left by another.
        fltest::ScopedEnv h{"HOME", (t / "home").string()};
        fltest::ScopedEnv d{"XDG_DATA_DIRS", (t / "a").string() + ":" + (t / "b").string()};
        install_into(t.path() / c.dir, c.file);
        const auto found = find_installed_icon(t / "prefix/bin/fernlark");
        ASSERT_TRUE(found.has_value()) << c.dir << "/" << c.file;
        // An empty theme path means the desktop finds the icon by name on its own and needs no
        // extra directory.
        EXPECT_EQ(found->theme_path, std::filesystem::path()) << c.dir;
    }
}

TEST_F(InstalledIconTest, XdgDataHomeReplacesTheDefaultAndRelativeDirectoriesDoNotCount) {
    install_into(root / "home/.local/share");
    fltest::ScopedEnv own_home{"XDG_DATA_HOME", (root / "elsewhere").string()};
    // The icon does lie in the default place under HOME, but XDG_DATA_HOME now names another
    // directory, and that replaces the default instead of adding to it.
    EXPECT_EQ(find_installed_icon(exe), std::nullopt);
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(root.path());
    // The icon is put exactly where "relative" would lead from the current directory, so the
    // search can miss it only by ignoring relative entries.
    install_into(root / "relative");
    fltest::ScopedEnv relative{"XDG_DATA_DIRS", "relative"};
    // The result is kept so that the working directory, which the whole process shares, is put
    // back before anything is checked.
    const bool found = find_installed_icon(exe).has_value();
    std::filesystem::current_path(cwd);
    EXPECT_FALSE(found);
}

// A prefix the desktop does not search (say /opt/fernlark): the icon is
// reachable through a theme path, from bin/ and from one level deeper.
TEST_F(InstalledIconTest, FoundUnderTheProgramsOwnPrefix) {
    install_into(root / "prefix/share");
    // The first program lies one level below the prefix and the second two, so the search has to
    // try more than one parent directory to reach share/icons.
    for (const auto& binary : {root / "prefix/bin/fernlark", root / "prefix/libexec/fernlark/fernlark-gui"}) {
        const auto found = find_installed_icon(binary);
        ASSERT_TRUE(found.has_value()) << binary;
        EXPECT_EQ(found->theme_path, root / "prefix/share/icons") << binary;
    }
}

}  // namespace
}  // namespace fernlark

// Screenshot mode with the sample history: every page in both themes, the
// file formats, and the failure message.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "e2e/image.hpp"
#include "support/desktop.hpp"

using namespace fltest;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Runs the real program with FERNLARK_SCREENSHOT naming an output path and judges each run by its
// exit status, the image found there and the text on stderr. The runs of a test share one desktop,
// data directory and output directory, so each run gets a path of its own. The file is looked at
// only after the process has ended.
TEST(Screenshot, EveryPageInBothThemesWithTheSampleHistory) {
    Desktop desktop;
    TempDir data, out;
    for (const char* tab : {"timer", "stats", "settings"}) {
        for (const auto& [theme, background] : {std::pair{"dark", 0x1C1C1Eu}, std::pair{"light", 0xF3F3F5u}}) {
            const std::string path = (out / (std::string(tab) + "-" + theme + ".png")).string();
            Fernlark app(desktop, data.str(),
                         {.env = {{"FERNLARK_DEMO", ""}, {"FERNLARK_SCREENSHOT", path}, {"FERNLARK_TAB", tab},
                                  {"FERNLARK_THEME", theme}}});
            // ASSERT leaves the whole test, so one failed run skips the remaining tabs and themes.
            ASSERT_EQ(app.process().wait_for(std::chrono::seconds(20)), 0) << tab << " " << theme;
            const auto img = load_image(path);
            ASSERT_TRUE(img) << path;
            EXPECT_EQ(img->width, 460);
            EXPECT_EQ(img->height, 760);
            EXPECT_EQ(img->rgb(2, 2), background) << tab << " " << theme;
            // Together with the pixel at (2, 2) this samples opposite corners, here (457, 757) in
            // a 460 by 760 image, so a picture painted only in part fails.
            EXPECT_EQ(img->rgb(img->width - 3, img->height - 3), background) << tab << " " << theme;
        }
    }
    // Sample mode leaves the data directory alone, also on exit.
    EXPECT_TRUE(std::filesystem::is_empty(data.path()));
}

TEST(Screenshot, UpperCaseExtensionAndBmpWork) {
    Desktop desktop;
    TempDir data, out;
    for (const char* name : {"shot.PNG", "shot.bmp"}) {
        const std::string path = (out / name).string();
        Fernlark app(desktop, data.str(), {.env = {{"FERNLARK_SCREENSHOT", path}}});
        ASSERT_EQ(app.process().wait_for(std::chrono::seconds(20)), 0) << name;
        const auto img = load_image(path);
        ASSERT_TRUE(img) << name;
        EXPECT_EQ(img->width, 460);
    }
    // Outside sample mode the timer state is written on exit.
    EXPECT_TRUE(std::filesystem::exists(data / "timer.json"));
}

TEST(Screenshot, UnsupportedFormatOrPathReportsAndStillQuits) {
    Desktop desktop;
    TempDir data, out;
    // Three ways to fail: an extension that is not supported, a directory that does not exist and
    // a name without an extension.
    for (const std::string& path : {(out / "shot.jpg").string(), (out / "missing" / "shot.png").string(), (out / "shot").string()}) {
        Fernlark app(desktop, data.str(), {.env = {{"FERNLARK_SCREENSHOT", path}, {"FERNLARK_DEMO", "0"}}});
        // The status is 0 here too, so only the stderr line tells a failed screenshot from a good
        // one.
        ASSERT_EQ(app.process().wait_for(std::chrono::seconds(20)), 0) << path;
        EXPECT_THAT(app.stderr_text(), StartsWith("Fernlark: screenshot failed: ")) << path;
        EXPECT_FALSE(std::filesystem::exists(path));
    }
}

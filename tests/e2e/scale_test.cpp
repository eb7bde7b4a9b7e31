// A desktop at twice the density (Xft.dpi: 192, set with xrdb): the window
// and everything in it are the unscaled layout doubled.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "e2e/image.hpp"
#include "support/desktop.hpp"

using namespace fltest;

namespace {

// Where a line of pixels crosses between the window background and a card.
constexpr std::uint32_t kBackground = 0x1C1C1E;  // dark theme
constexpr std::uint32_t kCard = 0x2C2C2E;
std::vector<int> card_edges(const Image& img, bool vertical, int at) {
    std::vector<int> edges;
    const int n = vertical ? img.height : img.width;
    std::uint32_t last = 0;
    for (int i = 0; i < n; ++i) {
        const std::uint32_t c = vertical ? img.rgb(at, i) : img.rgb(i, at);
        if (c != kBackground && c != kCard) continue;
        if (last != 0 && c != last) edges.push_back(i);
        last = c;
    }
    return edges;
}

std::optional<Image> screenshot(const Desktop& desktop, const std::string& path, const std::string& tab) {
    TempDir data;
    Fernlark app(desktop, data.str(),
                 {.env = {{"FERNLARK_DEMO", ""}, {"FERNLARK_SCREENSHOT", path}, {"FERNLARK_TAB", tab}, {"FERNLARK_THEME", "dark"}}});
    EXPECT_EQ(app.process().wait_for(std::chrono::seconds(30)), 0) << app.stderr_text();
    return load_image(path);
}

}  // namespace

TEST(Scale, XftDpi192DoublesTheWindowAndEveryCardEdge) {
    Desktop desktop("2000x2000x24");
    TempDir out;
    const auto one = screenshot(desktop, (out / "one.png").string(), "stats");
    ASSERT_TRUE(one);
    ASSERT_EQ(one->width, 460);
    ASSERT_EQ(one->height, 760);

    write_file((out / "resources").string(), "Xft.dpi: 192\n");
    int status = -1;
    run_capture({"xrdb", "-merge", (out / "resources").string()}, std::chrono::seconds(10), {{"DISPLAY", desktop.display()}},
                &status);
    ASSERT_EQ(status, 0);
    const auto two = screenshot(desktop, (out / "two.png").string(), "stats");
    ASSERT_TRUE(two);
    EXPECT_EQ(two->width, 920);
    EXPECT_EQ(two->height, 1520);

    // Down a column inside the cards' left margin, and across a card.
    const std::vector<int> rows1 = card_edges(*one, true, 30), rows2 = card_edges(*two, true, 60);
    const std::vector<int> cols1 = card_edges(*one, false, 200), cols2 = card_edges(*two, false, 400);
    ASSERT_GE(rows1.size(), 4u);
    ASSERT_EQ(rows2.size(), rows1.size());
    for (std::size_t i = 0; i < rows1.size(); ++i) EXPECT_LE(std::abs(rows2[i] - 2 * rows1[i]), 1) << "row edge " << i;
    ASSERT_GE(cols1.size(), 2u);
    ASSERT_EQ(cols2.size(), cols1.size());
    for (std::size_t i = 0; i < cols1.size(); ++i) EXPECT_LE(std::abs(cols2[i] - 2 * cols1[i]), 1) << "column edge " << i;
}

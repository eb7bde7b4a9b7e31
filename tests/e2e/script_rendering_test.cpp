// Intentions in other scripts are drawn with real glyphs: on the statistics
// page, the "what you worked on" card of a history whose only intention is
// the text differs from the card where each non-ASCII character of the text
// is "?", and from the card where each is a character no face has (drawn as
// the missing-glyph box). Those two stand-ins are exactly what a font without
// the script would put on screen.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/image.hpp"
#include "store/formats.hpp"
#include "support/desktop.hpp"

using namespace fltest;

namespace {

struct Script {
    const char* name;
    const char* text;
};
constexpr Script kScripts[] = {
    {"Polish", "Zażółć gęślą jaźń"},
    {"Cyrillic", "Проверка связи"},
    {"Greek", "Δοκιμή κειμένου"},
    {"CJK", "漢字のテスト"},  // needs fonts-noto-cjk
};

constexpr const char* kUnassigned = "\u0378";  // no face has it

// `text` with each non-ASCII character (UTF-8 sequence) replaced by `stand_in`.
std::string replace_non_ascii(std::string_view text, std::string_view stand_in) {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) out += c;
        else if (byte >= 0xC0) out += stand_in;  // the lead byte; continuation bytes drop
    }
    return out;
}

// The cards on the page, as [top, bottom) rows found down a column inside the
// cards' left margin, where only the window background and card colours meet.
constexpr std::uint32_t kBackground = 0x1C1C1E;  // dark theme
constexpr std::uint32_t kCard = 0x2C2C2E;
std::vector<std::pair<int, int>> cards(const Image& img, int x) {
    std::vector<std::pair<int, int>> found;
    int top = -1;
    for (int y = 0; y < img.height; ++y) {
        const std::uint32_t c = img.rgb(x, y);
        if (c == kCard && top < 0) top = y;
        if (c == kBackground && top >= 0) {
            found.emplace_back(top, y);
            top = -1;
        }
    }
    return found;
}

// The statistics page of a history with one 25-minute session an hour ago,
// whose intention is `intention`: it shows in the "what you worked on" card
// whatever today's date, as that card lists the last seven days.
Image stats_page(const Desktop& desktop, const TempDir& out, const std::string& intention, const std::string& name) {
    TempDir data;
    fernlark::SessionRecord record;
    record.completed_at =
        std::chrono::time_point_cast<fernlark::Instant::duration>(std::chrono::system_clock::now() - std::chrono::hours(1));
    record.duration_seconds = 1500;
    record.intention = intention;
    write_file((data / "sessions.json").string(), fernlark::sessions_to_json({record}));
    const std::string path = (out / (name + ".png")).string();
    Fernlark app(desktop, data.str(),
                 {.env = {{"FERNLARK_SCREENSHOT", path}, {"FERNLARK_TAB", "stats"}, {"FERNLARK_THEME", "dark"}}});
    EXPECT_EQ(app.process().wait_for(std::chrono::seconds(30)), 0) << name << ": " << app.stderr_text();
    auto img = load_image(path);
    EXPECT_TRUE(img) << path;
    return img ? std::move(*img) : Image{};
}

// The fourth card: today, streak, last seven days, then what you worked on.
// Only the intention differs between the pages compared, so the card has the
// same place and size in each; comparing it alone keeps a date change between
// two screenshots (the chart, today's tiles) out of the result.
bool same_worked_on_card(const Image& a, const Image& b, const std::pair<int, int>& card) {
    for (int y = card.first; y < card.second; ++y) {
        for (int x = 0; x < a.width; ++x) {
            if (a.rgb(x, y) != b.rgb(x, y)) return false;
        }
    }
    return true;
}

}  // namespace

TEST(ScriptRendering, IntentionsInEveryScriptAreDrawnWithRealGlyphs) {
    Desktop desktop;
    TempDir out;
    for (const Script& script : kScripts) {
        SCOPED_TRACE(script.name);
        const Image text = stats_page(desktop, out, script.text, std::string(script.name) + "-text");
        const Image questions =
            stats_page(desktop, out, replace_non_ascii(script.text, "?"), std::string(script.name) + "-questions");
        const Image boxes =
            stats_page(desktop, out, replace_non_ascii(script.text, kUnassigned), std::string(script.name) + "-boxes");
        ASSERT_FALSE(text.rgba.empty() || questions.rgba.empty() || boxes.rgba.empty());
        ASSERT_EQ(text.width, questions.width);
        ASSERT_EQ(text.width, boxes.width);
        ASSERT_EQ(text.height, questions.height);
        ASSERT_EQ(text.height, boxes.height);

        const auto found = cards(text, 30);
        ASSERT_GE(found.size(), 4u) << "cards on the page";
        const auto worked_on = found[3];
        ASSERT_EQ(cards(questions, 30).at(3), worked_on);
        ASSERT_EQ(cards(boxes, 30).at(3), worked_on);

        EXPECT_FALSE(same_worked_on_card(text, questions, worked_on)) << "drawn as \"?\"";
        EXPECT_FALSE(same_worked_on_card(text, boxes, worked_on)) << "drawn as missing-glyph boxes";
        // A character no face has is a box, never "?".
        EXPECT_FALSE(same_worked_on_card(questions, boxes, worked_on)) << "missing glyphs drawn as \"?\"";
    }
}

// Text fields never change stored text that the user did not edit, even
// text the toolkit's 16-bit field cannot hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/unicode.hpp"
#include "page_driver.hpp"
#include "ui/page_frame.hpp"
#include "ui/text_field.hpp"

namespace fernlark {
namespace {

const std::string kBug = "Fix \U0001F41B bug";  // an emoji: beyond 16 bits

// Loading splits a text into what the toolkit may edit, field.shown, and what is needed to rebuild
// the original; field_value() joins them again. Without an edit in between the result has to match
// to the byte, even where the input is not valid UTF-8.
TEST(FieldText, LoadedTextComesBackByteForByte) {
    const std::string cases[] = {
        "",
        "plain",
        kBug,
        "\U0001F600\U0001F600 twice the same, \U00020000 a rare CJK letter",
        std::string("a\0b", 3),           // NUL
        "private \uE000 use",             // a private-use character of its own
        "broken \xC3 byte, \xFF too",     // not UTF-8
        "\u0142\u00F3d\u017A \u2014 \u201Cquoted\u201D \u2713 \u0416 \u03A9 \u05D0 \u0639 \u4E2D",
    };
    for (const std::string& text : cases) {
        FieldText field;
        load_field_text(field, text);
        EXPECT_EQ(field_value(field), text);
        // What the toolkit edits holds nothing it would rewrite.
        EXPECT_EQ(field.shown.find('\0'), std::string::npos);
        // Walks the shown text one character at a time. Each code must lie between 1 and 0xFFFF,
        // the range that a 16-bit field can hold without loss.
        for (std::size_t pos = 0; pos < field.shown.size();) {
            const Scalar s = scalar_at(field.shown, pos);
            EXPECT_GT(s.code, 0) << text;
            EXPECT_LE(s.code, 0xFFFF) << text;
            pos += s.length;
        }
    }
}

TEST(FieldText, AnEditKeepsTheCharactersTheFieldCannotHold) {
    FieldText field;
    load_field_text(field, kBug);
    field.shown += "s";
    EXPECT_EQ(field_value(field), kBug + "s");
    field.shown.erase(0, 4);  // "Fix "
    EXPECT_EQ(field_value(field), "\U0001F41B bugs");
}

// The mark is U+FFFF, one for the whole character. U+FFFD passes through unchanged, so a user who
// types it is not mistaken for a character that had to be refused.
TEST(FieldText, CharactersBeyondSixteenBitsAreMarkedOnTheirWayIn) {
    EXPECT_EQ(mark_beyond_bmp("a\U0001F41Bb\u00EB"), "a\uFFFFb\u00EB");
    EXPECT_EQ(mark_beyond_bmp("\uFFFD stays"), "\uFFFD stays");
}

class StoredText : public ::testing::Test {
protected:
    explicit StoredText(Tab tab = Tab::Timer) : driver_(ImVec2(460.0f, 1300.0f), tab) {}

    std::vector<TimerAction> frame() { return driver_.frame(); }
    std::vector<TimerAction> click(ImVec2 at) { return driver_.click(at); }
    ImVec2 centre_of(std::initializer_list<std::string_view> path) {
        // The sweep draws frames itself, so the window is there for the lookup below even if the
        // test has not drawn one yet.
        const auto items = fltest::scan_hover(ui_, ImRect(ImVec2(0, 0), ImGui::GetIO().DisplaySize), 8.0f, [this] { frame(); });
        frame();
        ImGuiWindow* page = ImGui::FindWindowByName("##fernlark")->DC.ChildWindows[0];
        auto it = items.find(fltest::id_path(page->ID, path));
        EXPECT_NE(it, items.end());
        return it == items.end() ? ImVec2(-1, -1) : it->second.centre();
    }

    // The two references below are bound to parts of the driver, and members are set up in the
    // order they are declared, so driver_ has to stay first.
    fltest::PageDriver driver_;
    fltest::Headless& ui_ = driver_.ui;
    fltest::PageState& state_ = driver_.state;
};

TEST_F(StoredText, AnIntentionWithAnEmojiSurvivesAVisitToTheField) {
    state_.engine.apply(SetIntention{kBug});
    frame();
    const ImVec2 field = centre_of({"timer", "##intention"});
    click(field);
    // A few frames with the field active, in case it writes its text back a frame or more after
    // the click.
    for (int i = 0; i < 3; ++i) frame();
    const auto actions = click(ImVec2(field.x, field.y - 80.0f));
    // Leaving the field may send the intention or not; if it does, the text has to be the stored
    // one.
    for (const TimerAction& a : actions) {
        if (const auto* set = std::get_if<SetIntention>(&a)) {
            EXPECT_EQ(set->text, kBug);
        }
    }
    EXPECT_EQ(state_.engine.state().intention, kBug);
    EXPECT_EQ(state_.intention.text, kBug);
}

TEST_F(StoredText, TypingAfterAnEmojiKeepsIt) {
    state_.engine.apply(SetIntention{kBug});
    frame();
    click(centre_of({"timer", "##intention"}));
    // A click puts the cursor where the pointer was, which may be in the middle of the text. The
    // End key makes sure that the typing is appended.
    ui_.key_down(ImGuiKey_End, true);
    frame();
    ui_.key_down(ImGuiKey_End, false);
    ui_.type("s!");
    frame();
    EXPECT_EQ(state_.intention.text, kBug + "s!");
}

TEST_F(StoredText, ACharacterBeyondSixteenBitsIsRefusedWithAHint) {
    click(centre_of({"timer", "##intention"}));
    // The rocket arrives as U+FFFF and is dropped, which leaves "Plan " with its space.
    ui_.type(mark_beyond_bmp("Plan \U0001F680"));  // as the window hands typed text on
    frame();
    ui_.type("\u0142\uFFFD");  // a Polish letter, and U+FFFD typed on purpose
    frame();
    EXPECT_EQ(state_.intention.text, "Plan \u0142\uFFFD");
    // The hint stays although the second piece of typing was accepted.
    EXPECT_TRUE(state_.intention.field.refused);
    // Leaving the field commits the text and takes the hint away.
    click(ImVec2(230.0f, 200.0f));
    EXPECT_EQ(state_.engine.state().intention, "Plan \u0142\uFFFD");
    EXPECT_FALSE(state_.intention.field.refused);
}

class StoredName : public StoredText {
protected:
    StoredName() : StoredText(Tab::Settings) {}
};

TEST_F(StoredName, ANameWithAnEmojiIsNotRewrittenByAVisit) {
    state_.edit.user_name = "Mo \U0001F431";
    frame();
    const ImVec2 name = centre_of({"settings", "##name"});
    bool changed = false;
    click(name);
    // Gathered after every step, so a change reported in one early frame is not lost by the end.
    changed |= state_.changed;
    for (int i = 0; i < 3; ++i) {
        frame();
        changed |= state_.changed;
    }
    click(ImVec2(20.0f, 60.0f));
    changed |= state_.changed;
    EXPECT_FALSE(changed);
    EXPECT_EQ(state_.edit.user_name, "Mo \U0001F431");
}

}  // namespace
}  // namespace fernlark

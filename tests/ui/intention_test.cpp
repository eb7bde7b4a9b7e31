#include <gtest/gtest.h>

#include "common/unicode.hpp"
#include "ui/intention_field.hpp"

namespace fernlark {
namespace {

using Stored = std::optional<std::string>;

TEST(IntentionRules, CommitsOnceWhenAnEditEnds) {
    IntentionBuffer buffer{"", false};
    // Focus gained, typing, Enter (which also ends the focus).
    EXPECT_EQ(update_intention(buffer, {.gained_focus = true, .has_focus = true}, std::nullopt), std::nullopt);
    EXPECT_TRUE(buffer.editing);
    buffer.text = "Thesis ";
    EXPECT_EQ(update_intention(buffer, {.has_focus = true}, std::nullopt), std::nullopt);
    EXPECT_EQ(buffer.text, "Thesis ");  // never resynced while focused
    EXPECT_EQ(update_intention(buffer, {.lost_focus = true, .enter_pressed = true}, std::nullopt), Stored("Thesis "));
    EXPECT_FALSE(buffer.editing);
    // A later click elsewhere commits nothing more.
    EXPECT_EQ(update_intention(buffer, {.lost_focus = true}, Stored("Thesis")), std::nullopt);
}

TEST(IntentionRules, EnterWhileKeepingFocusCommits) {
    IntentionBuffer buffer{"a", true};
    EXPECT_EQ(update_intention(buffer, {.has_focus = true, .enter_pressed = true}, std::nullopt), Stored("a"));
    EXPECT_FALSE(buffer.editing);
    EXPECT_EQ(buffer.text, "a");  // still focused: left alone
}

TEST(IntentionRules, FocusAndLeaveWithoutTypingCommitsAgain) {
    IntentionBuffer buffer{"Thesis", false};
    update_intention(buffer, {.gained_focus = true, .has_focus = true}, Stored("Thesis"));
    EXPECT_EQ(update_intention(buffer, {.lost_focus = true}, Stored("Thesis")), Stored("Thesis"));
}

TEST(IntentionRules, ResyncsFromTheStoredIntentionWhileIdle) {
    IntentionBuffer buffer{"old", false};
    EXPECT_EQ(update_intention(buffer, {}, Stored("restored by undo")), std::nullopt);
    EXPECT_EQ(buffer.text, "restored by undo");
    update_intention(buffer, {}, std::nullopt);
    EXPECT_EQ(buffer.text, "");
    // While an edit is under way (even without focus this frame) it is kept.
    IntentionBuffer editing{"typing", true};
    update_intention(editing, {}, Stored("other"));
    EXPECT_EQ(editing.text, "typing");
}

TEST(IntentionLimit, CutsTheInsertedStretchSoSixtyCharactersFit) {
    const std::string sixty(60, 'a');
    EXPECT_EQ(limit_insertion(std::string(59, 'a'), sixty, 60), std::nullopt);

    // A 61st character typed at the end is refused.
    auto typed = limit_insertion(sixty, sixty + "b", 60);
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->text, sixty);
    EXPECT_EQ(typed->cursor, 60u);

    // Typed in the middle: the typed character goes, not the last one.
    auto middle = limit_insertion(sixty, std::string(30, 'a') + "X" + std::string(30, 'a'), 60);
    ASSERT_TRUE(middle);
    EXPECT_EQ(middle->text, sixty);
    EXPECT_EQ(middle->cursor, 30u);

    // A paste keeps as much of itself as fits.
    auto pasted = limit_insertion(std::string(55, 'a'), std::string(50, 'a') + "0123456789" + std::string(5, 'a'), 60);
    ASSERT_TRUE(pasted);
    EXPECT_EQ(pasted->text, std::string(50, 'a') + "01234" + std::string(5, 'a'));
    EXPECT_EQ(pasted->cursor, 55u);
}

TEST(IntentionLimit, CountsCharactersNotBytes) {
    std::string dutch;
    for (int i = 0; i < 60; ++i) dutch += "\u00EB";  // 120 bytes, 60 characters
    EXPECT_EQ(limit_insertion(dutch.substr(0, 118), dutch, 60), std::nullopt);
    auto more = limit_insertion(dutch, dutch + "\u00EB", 60);
    ASSERT_TRUE(more);
    EXPECT_EQ(more->text, dutch);
    EXPECT_TRUE(is_valid_utf8(more->text));
    // The shared head must not end inside a character: ë (C3 AB) vs é (C3 A9).
    auto split = limit_insertion(dutch, dutch.substr(0, 58) + "\u00E9\u00E9" + dutch.substr(58), 60);
    ASSERT_TRUE(split);
    EXPECT_EQ(split->text, dutch);
    EXPECT_TRUE(is_valid_utf8(split->text));
}

TEST(IntentionField, TextIsCentredButKeepsTheMinimumMargin) {
    EXPECT_EQ(centring_margin(280.0f, 100.0f), 90.0f);
    EXPECT_EQ(centring_margin(280.0f, 279.0f), 4.0f);
    EXPECT_EQ(centring_margin(280.0f, 500.0f), 4.0f);
}

}  // namespace
}  // namespace fernlark

// The keyboard on the real window: keys sent with xdotool through the X
// server, results read back from the data directory and the window's title.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

#include "e2e/stored_timer.hpp"
#include "store/formats.hpp"
#include "support/desktop.hpp"
#include "support/temp_dir.hpp"

using namespace fltest;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Places in a 460 × 760 window on a fresh start (see timer_page_test.cpp for
// the arithmetic): the middle of the intention field, and a point inside the
// dial where nothing reacts.
constexpr int kFieldX = 230;
constexpr int kFieldY = 460;
// A click here takes the focus away from the intention field without toggling the timer.
constexpr int kDialX = 230;
constexpr int kDialY = 277;

// The emoji lies outside the Basic Multilingual Plane, with a space on each side that shows what
// remains when it is dropped.
const std::string kBug = "Fix \U0001F41B bug";

class KeyboardE2e : public ::testing::Test {
protected:
    // Files that the program should load have to be written before this call. The checks are
    // EXPECT because ASSERT cannot be used in a function that returns a value.
    std::string start(FernlarkOptions options = {}) {
        app_ = std::make_unique<Fernlark>(desktop_, data_.str(), std::move(options));
        const std::string id = app_->wait_for_window();
        EXPECT_FALSE(id.empty()) << app_->stderr_text();
        // The window manager gives it the keyboard.
        EXPECT_TRUE(eventually([&] {
            // Asked again on each try until the window is the active one, since xdotool's keys go
            // to whichever window has the focus.
            desktop_.tool({"xdotool", "windowactivate", "--sync", id});
            return desktop_.tool({"xdotool", "getactivewindow"}).find(id) != std::string::npos;
        }));
        return id;
    }
    void keys(std::initializer_list<std::string> names) {
        std::vector<std::string> argv{"xdotool", "key", "--delay", "60"};
        argv.insert(argv.end(), names.begin(), names.end());
        desktop_.tool(argv);
    }
    void type(const std::string& text) { desktop_.tool({"xdotool", "type", "--delay", "60", text}); }
    // Coordinates are relative to the window. The pause between move and click lets the program
    // see the pointer arrive before the button goes down.
    void click_at(const std::string& window, int x, int y) {
        desktop_.tool({"xdotool", "mousemove", "--window", window, std::to_string(x), std::to_string(y), "sleep", "0.3",
                       "click", "1"});
    }
    std::string timer_file() { return read_file((data_.path() / "timer.json").string()); }
    // Empty both when no timer could be read and when the timer has no intention.
    std::optional<std::string> stored_intention() {
        const auto state = stored_timer(data_.path());
        return state ? state->intention : std::nullopt;
    }
    void quit_with_ctrl_q() {
        keys({"ctrl+q"});
        EXPECT_EQ(app_->process().wait_for(std::chrono::seconds(10)), 0) << "Ctrl+Q quits as the tray's Quit";
    }

    // Members are destroyed in reverse order, so the program ends before its data directory and
    // its display go away.
    Desktop desktop_;
    TempDir data_;
    std::unique_ptr<Fernlark> app_;
};

TEST_F(KeyboardE2e, SpaceStartsAndPausesButTypesASpaceInTheIntentionField) {
    start();
    keys({"space"});
    // Each key's effect is awaited in the stored file before the next is sent, so two toggles
    // cannot run together.
    EXPECT_TRUE(eventually([&] { return stored_status(data_.path()) == "running"; })) << timer_file();
    keys({"space"});
    EXPECT_TRUE(eventually([&] { return stored_status(data_.path()) == "paused"; })) << timer_file();

    // Tab to the field (three tabs, then the field), type, and Escape: the
    // text is kept and committed, and the spaces typed never reached the timer.
    keys({"Tab", "Tab", "Tab", "Tab"});
    type("deep work now");
    keys({"Escape"});
    EXPECT_TRUE(eventually([&] { return stored_intention() == "deep work now"; })) << timer_file();
    EXPECT_EQ(stored_status(data_.path()), "paused");
    keys({"space"});
    EXPECT_TRUE(eventually([&] { return stored_status(data_.path()) == "running"; })) << "outside the field Space toggles again";
    quit_with_ctrl_q();
    EXPECT_EQ(app_->stderr_text(), "");
}

TEST_F(KeyboardE2e, TheTitleIsRightWithoutAnyLocaleSet) {
    FernlarkOptions options;
    options.env = {{"LANG", std::nullopt}, {"LC_ALL", std::nullopt}, {"LC_CTYPE", std::nullopt}, {"LC_MESSAGES", std::nullopt}};
    const std::string id = start(options);
    keys({"space"});
    ASSERT_TRUE(eventually([&] { return stored_status(data_.path()) == "running"; })) << timer_file();
    auto property = [&](const char* name) {
        // Runs xprop with a UTF-8 locale of its own, so that it prints the title's characters as
        // they are. Only the program under test goes without a locale.
        return run_capture({"xprop", "-id", id, name}, std::chrono::seconds(10),
                           {{"DISPLAY", desktop_.display()}, {"LANG", "C.UTF-8"}, {"LC_ALL", "C.UTF-8"}});
    };
    std::string net_name;
    EXPECT_TRUE(eventually([&] {
        net_name = property("_NET_WM_NAME");
        return net_name.find("Focus Time") != std::string::npos;
    })) << net_name;
    EXPECT_THAT(net_name, HasSubstr("Focus Time \u00B7 "));
    EXPECT_THAT(net_name, HasSubstr(" \u2013 Fernlark"));
    // The older property, which has an encoding of its own. The middle dot is the bytes C2 B7 in
    // UTF-8; taken for Latin-1 they would show as two characters, the first being U+00C2.
    const std::string wm_name = property("WM_NAME");
    EXPECT_THAT(wm_name, HasSubstr("Focus Time \u00B7 "));
    EXPECT_THAT(wm_name, Not(HasSubstr("\u00C2")));  // UTF-8 read as Latin-1
    quit_with_ctrl_q();
}

TEST_F(KeyboardE2e, ATypedOrPastedEmojiIsLeftOutAndNoReplacementCharacterIsStored) {
    const std::string id = start();
    click_at(id, kFieldX, kFieldY);
    type(kBug);
    keys({"Return"});
    EXPECT_TRUE(eventually([&] { return stored_intention().has_value(); })) << timer_file();
    // Only the emoji is dropped. The spaces around it both stay, hence two in a row.
    EXPECT_EQ(stored_intention(), "Fix  bug");
    EXPECT_THAT(timer_file(), Not(HasSubstr("\uFFFD")));
    // The replacement character could also be stored as a JSON escape, which the check for the
    // character itself would not find.
    EXPECT_THAT(timer_file(), Not(HasSubstr("FFFD")));

    // Pasted from another program.
    TempDir scratch;
    write_file((scratch.path() / "clip").string(), "Paste \U0001F680 here");
    // In X11 the owner of the clipboard hands over its content when another program pastes, so
    // xclip has to stay alive until the paste is done.
    Process clipboard(ProcessOptions{
        .argv = {"xclip", "-quiet", "-selection", "clipboard", "-i", (scratch.path() / "clip").string()},
        .env = {{"DISPLAY", desktop_.display()}},
    });
    // Gives xclip time to take the clipboard before anything is pasted.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    click_at(id, kFieldX, kFieldY);
    // Selecting all first makes the paste replace the earlier text instead of adding to it.
    keys({"ctrl+a", "ctrl+v", "Return"});
    EXPECT_TRUE(eventually([&] { return stored_intention() == "Paste  here"; })) << timer_file();
    EXPECT_THAT(timer_file(), Not(HasSubstr("FFFD")));
    EXPECT_THAT(timer_file(), Not(HasSubstr("\uFFFD")));
    quit_with_ctrl_q();
}

TEST_F(KeyboardE2e, AStoredIntentionWithAnEmojiSurvivesStartClickAndExitByteForByte) {
    fernlark::TimerState state;
    state.intention = kBug;
    write_file((data_.path() / "timer.json").string(), fernlark::timer_to_json(state));
    const std::string id = start();
    keys({"space"});
    ASSERT_TRUE(eventually([&] { return stored_status(data_.path()) == "running"; })) << timer_file();
    // Enters and leaves the field without typing. The field cannot take an emoji as input, so
    // writing its text back unasked could damage the stored intention.
    click_at(id, kFieldX, kFieldY);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    click_at(id, kDialX, kDialY);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    quit_with_ctrl_q();
    // Read after the exit, so a save made while quitting is covered too.
    EXPECT_EQ(stored_intention(), kBug) << timer_file();
    // Still running, so neither of the clicks toggled the timer.
    EXPECT_EQ(stored_status(data_.path()), "running");
    EXPECT_THAT(timer_file(), Not(HasSubstr("FFFD")));
    EXPECT_THAT(timer_file(), Not(HasSubstr("u0000")));
}

}  // namespace

// Screen readers end to end: the real binary under Xvfb on a private session
// bus with the AT-SPI bus launcher and registry, read and driven with pyatspi
// the way a screen reader reads and drives it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <dirent.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "support/atspi_bus.hpp"
#include "support/desktop.hpp"
#include "support/private_bus.hpp"
#include "support/temp_dir.hpp"

using namespace fltest;
using namespace std::chrono_literals;
using ::testing::AllOf;
using ::testing::ContainsRegex;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Names of the threads of process `pid`.
std::string thread_names(pid_t pid) {
    std::string names;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks)) {
        // The kernel ends each comm with a newline, so the result holds one name a line. It also
        // cuts names to 15 characters; "fernlark-a11y" has 13 and is found whole.
        names += read_file((task.path() / "comm").string());
    }
    return names;
}

// Fixture for one program on its own desktop and buses. A test calls start() first, then waits
// with dump_with() for the page it needs before it acts on an object or asks for its extents.
// Focus tests call listen_for_focus() before the input whose events they want to count.
class ScreenReader : public ::testing::Test {
protected:
    ScreenReader() = default;
    explicit ScreenReader(const std::string& screen) : desktop(screen) {}

    // Fernlark on the desktop, with settings.json holding `settings` when given.
    void start(std::map<std::string, std::optional<std::string>> env = {}, const std::string& settings = "") {
        // Written before the launch, so the program finds it when it starts. An empty string
        // leaves the data directory without a settings file.
        if (!settings.empty()) write_file((data.path() / "settings.json").string(), settings);
        // Set after the caller's entries are in, so the private bus wins over an address passed in
        // env.
        env["DBUS_SESSION_BUS_ADDRESS"] = bus.address();
        app = std::make_unique<Fernlark>(desktop, data.str(), FernlarkOptions{env});
        window = app->wait_for_window();
        ASSERT_FALSE(window.empty()) << app->stderr_text();
    }

    // The tree once it holds `expected` (the window publishes it after a frame).
    std::string dump_with(const std::string& expected) {
        std::string tree;
        // The result of the wait is not checked here. After 15 s the last tree is returned as it
        // is, so the caller must assert on it, and its failure message then shows what was there
        // instead.
        eventually([&] {
            tree = atspi.reader({"dump"});
            return tree.find(expected) != std::string::npos;
        }, 15s);
        return tree;
    }

    // Returns the reader's whole output with its newline, which is why callers compare with
    // "done\n" or "refused\n".
    std::string act(const std::string& role, const std::string& name) { return atspi.reader({"do", role, name}); }

    // x y width height of an object on the screen, as the reader gets them.
    std::array<int, 4> extents(const std::string& role, const std::string& name) {
        std::istringstream text(atspi.reader({"extents", role, name}));
        // With empty output nothing is stored and all four stay at -1, a size that no check on
        // width or height accepts.
        std::array<int, 4> e{-1, -1, -1, -1};
        text >> e[0] >> e[1] >> e[2] >> e[3];
        return e;
    }
    void click_middle_of(const std::array<int, 4>& e) {
        // Integer halves give the middle: an object at x 100 that is 44 wide is clicked at 122.
        // The sleep is a step of the same xdotool run, between the move and the click.
        desktop.tool({"xdotool", "mousemove", std::to_string(e[0] + e[2] / 2), std::to_string(e[1] + e[3] / 2), "sleep",
                      "0.3", "click", "1"});
    }

    // From now on, the focus events a reader hears, one "role [name]" a line.
    void listen_for_focus() {
        focus_log = (logs.path() / "focus.txt").string();
        listener = std::make_unique<Process>(ProcessOptions{
            .argv = {"/usr/bin/python3", FERNLARK_SOURCE_DIR "/tests/e2e/atspi_reader.py", "focus", "40"},
            .env = atspi.env(),
            .stdout_path = focus_log,
        });
        // The script's "ready" line shows that it is listening. Input sent before that could cause
        // a focus event that never reaches the log.
        ASSERT_TRUE(eventually([&] { return read_file(focus_log).find("ready") != std::string::npos; }, 15s));
    }
    // The focus events heard, once there are at least `count` (fewer after 10 s).
    std::vector<std::string> focus_events(std::size_t count) {
        std::vector<std::string> heard;
        eventually([&] {
            // The log is read from its beginning on each poll, so the lines of the previous poll
            // are dropped first or they would be counted twice.
            heard.clear();
            std::istringstream text(read_file(focus_log));
            for (std::string line; std::getline(text, line);) {
                if (line != "ready") heard.push_back(line);
            }
            // More events than asked for also end the wait, and all of them are returned. A test
            // that needs an exact number compares the size itself.
            return heard.size() >= count;
        }, 10s);
        return heard;
    }
    // Whether the tree shows `object` ("push button [Skip]") with the focused state.
    bool shown_focused(const std::string& object) {
        std::istringstream tree(atspi.reader({"dump"}));
        for (std::string line; std::getline(tree, line);) {
            // The " {" after the object ends the match at its full name and ties it to its state
            // list. "focusable" does not contain "focused", so an object that could merely take
            // the focus does not match.
            if (line.find(object + " {") != std::string::npos && line.find("focused") != std::string::npos) return true;
        }
        return false;
    }

    // Declaration order matters. The AT-SPI bus is built from the address and display of the two
    // members before it, and destruction runs backwards: the listener goes before the directory of
    // its log, and the program before its data and buses.
    Desktop desktop;
    PrivateBus bus;
    AtspiBus atspi{bus.address(), desktop.display()};
    TempDir data;
    std::unique_ptr<Fernlark> app;
    std::string window;
    TempDir logs;
    std::string focus_log;
    std::unique_ptr<Process> listener;
};

// A screen large enough for the window at twice the size.
class ScaledScreenReader : public ScreenReader {
protected:
    // Width, height and colour depth; the window measures 920 by 1520 pixels at this scale.
    ScaledScreenReader() : ScreenReader("2000x2000x24") {}
};

// Text fragments expected in the tree, for one language. The number that leads a fragment is part
// of the dumped line, from 0 for the application to 4 for a list item. Keep each array's size
// equal to its count of strings: a missing one would be a null pointer and reach HasSubstr.
struct PageTexts {
    // Serves both as the value in settings.json and as the suffix of the test's name, so it may
    // hold only letters, digits and underscores.
    const char* language;
    const char* timer_page[7];
    const char* statistics_tab;
    const char* stats_page[4];
    const char* settings_tab;
    const char* settings_page[6];
};

// The bytes C2 B7 are the middle dot in UTF-8. The frame's title stops after "14:" because the
// seconds run on while the test reads the tree. In the slider line, 25 is the value and 1 to 240
// its range.
const PageTexts kEnglish{
    "english",
    {"1 frame [Focus Time \xC2\xB7 14:", "3 page tab [Timer] {enabled,focusable", "selected,sensitive,showing}",
     "3 label [Focus Time]", "3 push button [Pause] {enabled", "3 entry [What are you working on?]",
     "3 push button [Skip] {enabled,focusable,sensitive,showing} (Ends the current focus session or break early."},
    "Statistics",
    {"2 panel [Statistics]", "3 label [Focus Streak]", "3 list [Last 7 days]", " sessions] {enabled,sensitive"},
    "Settings",
    {"3 slider [Focus] {enabled,focusable,sensitive,showing} =25/1..240/1", "3 toggle button [Sound] {checked,",
     "(A chime when a session or break ends.)", "3 combo box [Language] {enabled,focusable,sensitive",
     "text='English'", "3 entry [Your Name] {editable"},
};

// The same slots in the same order as the English texts. Numbers and states are equal in both;
// names and descriptions differ where they are translated.
const PageTexts kDutch{
    "dutch",
    {"1 frame [Focustijd \xC2\xB7 14:", "3 page tab [Timer] {enabled,focusable", "selected,sensitive,showing}",
     "3 label [Focustijd]", "3 push button [Pauzeer] {enabled", "3 entry [Waar werk je aan?]",
     "3 push button [Sla over] {enabled,focusable,sensitive,showing} (Be\xC3\xAB" "indigt de huidige focussessie"},
    "Statistieken",
    {"2 panel [Statistieken]", "3 label [Focusreeks]", "3 list [Afgelopen 7 dagen]", " sessies] {enabled,sensitive"},
    "Instellingen",
    {"3 slider [Focus] {enabled,focusable,sensitive,showing} =25/1..240/1", "3 toggle button [Geluid] {checked,",
     "(Een belletje als een sessie of pauze eindigt.)", "3 combo box [Taal] {enabled,focusable,sensitive",
     "text='Nederlands'", "3 entry [Je naam] {editable"},
};

// The parameter is a pointer, so the test can tell the languages apart by comparing it with
// &kEnglish.
class EveryPage : public ScreenReader, public ::testing::WithParamInterface<const PageTexts*> {};

}  // namespace

TEST_P(EveryPage, ShowsItsObjectsWithRolesNamesAndStatesInTheLanguageChosen) {
    const PageTexts& t = *GetParam();
    start({{"FERNLARK_DEMO", "1"}}, std::string("{\"language\": \"") + t.language + "\"}");

    // Waits for a label of whatever name, since the names depend on the language; the loop below
    // then checks the exact texts.
    std::string tree = dump_with("3 label [");
    EXPECT_THAT(tree, HasSubstr("0 application [Fernlark]"));
    for (const char* expected : t.timer_page) EXPECT_THAT(tree, HasSubstr(expected));
    // The time in words, and the day card.
    EXPECT_THAT(tree, ContainsRegex(std::string(GetParam() == &kEnglish ? "label \\[1[0-9] minutes( [0-9]+ seconds?)? remaining\\]"
                                                                         : "label \\[Nog 1[0-9] minuten( [0-9]+ seconden?)?\\]")));

    EXPECT_EQ(act("page tab", t.statistics_tab), "done\n");
    // The action can return before the new page is in the tree, so the first fragment of that page
    // is awaited before the others are checked.
    tree = dump_with(t.stats_page[0]);
    for (const char* expected : t.stats_page) EXPECT_THAT(tree, HasSubstr(expected));
    // "sess" is where the English and Dutch words agree, so one pattern serves both languages.
    EXPECT_THAT(tree, ContainsRegex("4 list item \\[[A-Za-z]+: [0-9]+ sess"));

    EXPECT_EQ(act("page tab", t.settings_tab), "done\n");
    tree = dump_with(t.settings_page[0]);
    for (const char* expected : t.settings_page) EXPECT_THAT(tree, HasSubstr(expected));
    // The class [a-z,] cannot cross the closing brace, so "selected" has to be a state of this
    // very tab and not of a later object.
    EXPECT_THAT(tree, ContainsRegex(std::string("page tab \\[") + t.settings_tab + "\\] \\{[a-z,]*selected"));
}

INSTANTIATE_TEST_SUITE_P(Languages, EveryPage, ::testing::Values(&kEnglish, &kDutch),
                         [](const auto& info) { return std::string(info.param->language); });

TEST_F(ScreenReader, TheStartActionStartsTheTimerAndResetIsDisabledUntilThen) {
    start();
    const std::string tree = dump_with("push button [Start]");
    EXPECT_THAT(tree, HasSubstr("3 push button [Reset] {focusable,showing}")) << "disabled: neither enabled nor sensitive";
    EXPECT_THAT(tree, HasSubstr("label [25 minutes remaining]"));
    // The counterpart of NoBusNoBridgeThread: with an accessibility bus present, the bridge's
    // thread exists.
    EXPECT_THAT(thread_names(app->process().pid()), HasSubstr("fernlark-a11y"));
    // A disabled button refuses, as it ignores a click.
    EXPECT_EQ(act("push button", "Reset"), "refused\n");

    EXPECT_EQ(act("push button", "Start"), "done\n");
    std::string title;
    EXPECT_TRUE(eventually([&] {
        // Kept outside the lambda so that a timeout prints the last title seen.
        title = desktop.window_name(window);
        return title.rfind("Focus Time \xC2\xB7 ", 0) == 0;
    })) << title;
    EXPECT_THAT(dump_with("push button [Pause]"),
                AllOf(HasSubstr("1 frame [Focus Time \xC2\xB7 "), HasSubstr("push button [Reset] {enabled"),
                      HasSubstr("(Back to the first session of the cycle.)")));
}

TEST_F(ScreenReader, SettingsFollowTheSliderValueAndTheToggleFollowsAClick) {
    start({{"FERNLARK_TAB", "settings"}});
    dump_with("slider [Focus]");

    EXPECT_EQ(atspi.reader({"set", "slider", "Focus", "30"}), "set\n");
    const std::string settings = (data.path() / "settings.json").string();
    // The new value is followed to two places, first the settings file and then the tree. Both are
    // polled, as neither has to be up to date when the reader's call returns.
    EXPECT_TRUE(eventually([&] { return read_file(settings).find("\"focus_minutes\": 30") != std::string::npos; }))
        << read_file(settings);
    EXPECT_THAT(dump_with("=30/1..240/1"), HasSubstr("slider [Focus] {enabled,focusable,sensitive,showing} =30/1..240/1"));

    // A pointer click on the switch, at the extents the reader reports.
    const std::array<int, 4> toggle = extents("toggle button", "Auto-start Break");
    // The switch's size at scale 1, which the scaled test below expects doubled.
    EXPECT_EQ(toggle[2], 44);
    EXPECT_EQ(toggle[3], 24);
    click_middle_of(toggle);
    EXPECT_THAT(dump_with("toggle button [Auto-start Break] {checked"), HasSubstr("toggle button [Auto-start Break] {checked"));
    EXPECT_TRUE(eventually([&] { return read_file(settings).find("\"auto_start_break\": true") != std::string::npos; }));

    // And the reader's own click turns it off again.
    EXPECT_EQ(act("toggle button", "Auto-start Break"), "done\n");
    // "checked" comes first in the state list when the switch is on, so a list that opens with
    // "enabled" means it is off.
    EXPECT_THAT(dump_with("toggle button [Auto-start Break] {enabled"), HasSubstr("toggle button [Auto-start Break] {enabled"));
    EXPECT_TRUE(eventually([&] { return read_file(settings).find("\"auto_start_break\": false") != std::string::npos; }));
}

TEST_F(ScreenReader, FocusEventsFollowKeyboardFocus) {
    start();
    dump_with("entry [What are you working on?]");
    listen_for_focus();
    // A click into the intention field gives it the keyboard focus.
    click_middle_of(extents("entry", "What are you working on?"));
    const std::vector<std::string> heard = focus_events(1);
    ASSERT_FALSE(heard.empty());
    // The object announced last is the one the tree shows focused.
    EXPECT_TRUE(shown_focused(heard.back())) << heard.back() << " is not focused in the tree\n" << atspi.reader({"dump"});
}

TEST_F(ScreenReader, FocusEventsFollowTabInTabOrder) {
    start();
    dump_with("push button [Start]");
    // The window manager gives the window the keyboard.
    EXPECT_TRUE(eventually([&] {
        // Asked again on every poll until xdotool names this window as the active one; keys sent
        // earlier could go elsewhere.
        desktop.tool({"xdotool", "windowactivate", "--sync", window});
        return desktop.tool({"xdotool", "getactivewindow"}).find(window) != std::string::npos;
    }));
    // Started only after the activation, because a focus event caused by that would shift every
    // count below by one.
    listen_for_focus();
    // Reset is disabled before the first start: Tab passes it by.
    const std::vector<std::string> order{"page tab [Timer]", "page tab [Statistics]", "page tab [Settings]",
                                         "entry [What are you working on?]", "push button [Start]", "push button [Skip]"};
    for (std::size_t i = 0; i < order.size(); ++i) {
        desktop.tool({"xdotool", "key", "Tab"});
        const std::vector<std::string> heard = focus_events(i + 1);
        // Each Tab must add exactly one event: after the third there are three, the last being
        // "page tab [Settings]". A missing or extra one ends the test here, since all later
        // positions would be off.
        ASSERT_EQ(heard.size(), i + 1) << "after Tab " << i + 1 << ": " << ::testing::PrintToString(heard);
        EXPECT_EQ(heard.back(), order[i]);
        // The event can arrive before the tree shows the new state, so the tree is polled.
        EXPECT_TRUE(eventually([&] { return shown_focused(order[i]); })) << order[i] << "\n" << atspi.reader({"dump"});
    }
    // Shift+Tab goes back.
    desktop.tool({"xdotool", "key", "shift+Tab"});
    // Six Tabs gave six events, so Shift+Tab brings the seventh, and from Skip it leads back to
    // Start.
    const std::vector<std::string> heard = focus_events(order.size() + 1);
    ASSERT_EQ(heard.size(), order.size() + 1) << ::testing::PrintToString(heard);
    EXPECT_EQ(heard.back(), "push button [Start]");
}

TEST_F(ScaledScreenReader, ExtentsAreScreenPixelsAtTwiceTheScale) {
    start({{"FERNLARK_SCALE", "2"}, {"FERNLARK_TAB", "settings"}});
    dump_with("toggle button [Auto-start Break]");
    // 44 × 24 at the scale of 1 (see above), and the frame the window's size.
    const std::array<int, 4> toggle = extents("toggle button", "Auto-start Break");
    EXPECT_EQ(toggle[2], 88);
    EXPECT_EQ(toggle[3], 48);
    // The frame's accessible name is the window's title, so the title is read from the desktop and
    // used to look the frame up.
    const std::array<int, 4> frame = extents("frame", desktop.window_name(window));
    // Half of these, 460 by 760, is the window's size at scale 1.
    EXPECT_EQ(frame[2], 920);
    EXPECT_EQ(frame[3], 1520);
    // A pointer click at the middle of those extents lands on the switch.
    click_middle_of(toggle);
    EXPECT_THAT(dump_with("toggle button [Auto-start Break] {checked"), HasSubstr("toggle button [Auto-start Break] {checked"));
}

// Does without the fixture, whose AtspiBus member would put an accessibility bus on the session
// bus. Here the session bus stands alone, and the thread list is read once the window is up.
TEST(ScreenReaderAbsent, NoBusNoBridgeThread) {
    Desktop desktop;
    PrivateBus bus;
    TempDir data;
    Fernlark app(desktop, data.str(), FernlarkOptions{{{"DBUS_SESSION_BUS_ADDRESS", bus.address()}}});
    ASSERT_FALSE(app.wait_for_window().empty()) << app.stderr_text();
    EXPECT_THAT(thread_names(app.process().pid()), Not(HasSubstr("fernlark-a11y")));
}

// The tray end to end: the real binary under Xvfb on a private session bus
// with a StatusNotifierWatcher of the test's own, driven the way a panel
// drives it (Activate for a left click, dbusmenu events for the menu).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <sdbus-c++/sdbus-c++.h>

#include "e2e/stored_timer.hpp"
#include "support/desktop.hpp"
#include "support/private_bus.hpp"
#include "support/temp_dir.hpp"
#include "support/test_watcher.hpp"

using namespace fltest;
using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::StartsWith;

namespace {

constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
constexpr const char* kMenuInterface = "com.canonical.dbusmenu";
// The menu's items as the tray numbers them.
constexpr std::int32_t kShowItem = 1;
constexpr std::int32_t kStartPauseItem = 2;
constexpr std::int32_t kQuitItem = 4;

using Properties = std::map<std::string, sdbus::Variant>;
using LayoutNode = sdbus::Struct<std::int32_t, Properties, std::vector<sdbus::Variant>>;
using Pixmap = sdbus::Struct<std::int32_t, std::int32_t, std::vector<std::uint8_t>>;
using ToolTip = sdbus::Struct<std::string, std::vector<Pixmap>, std::string, std::string>;
using MenuEvent = sdbus::Struct<std::int32_t, std::string, sdbus::Variant, std::uint32_t>;

// The panel's side of the icon, on a connection of its own.
class Panel {
public:
    Panel(const std::string& bus_address, const std::string& service)
        : connection_(sdbus::createSessionBusConnectionWithAddress(bus_address)),
          item_(sdbus::createProxy(*connection_, service, "/StatusNotifierItem")),
          menu_(sdbus::createProxy(*connection_, service, "/MenuBar")) {}

    std::string tooltip() {
        return item_->getProperty("ToolTip").onInterface(kItemInterface).get<ToolTip>().get<2>();
    }

    // The labels top to bottom, "-" for the separator.
    std::vector<std::string> menu_labels() {
        std::uint32_t revision = 0;
        LayoutNode root;
        menu_->callMethod("GetLayout")
            .onInterface(kMenuInterface)
            .withTimeout(5s)
            .withArguments(0, -1, std::vector<std::string>())
            .storeResultsTo(revision, root);
        std::vector<std::string> labels;
        for (const auto& child : root.get<2>()) {
            const Properties props = child.get<LayoutNode>().get<1>();
            labels.push_back(props.count("label") ? props.at("label").get<std::string>() : "-");
        }
        return labels;
    }

    std::string start_pause_label() { return menu_labels().at(1); }

    void left_click() { item_->callMethod("Activate").onInterface(kItemInterface).withTimeout(5s).withArguments(0, 0); }
    void middle_click() { item_->callMethod("SecondaryActivate").onInterface(kItemInterface).withTimeout(5s).withArguments(0, 0); }

    void click(std::int32_t id) {
        menu_->callMethod("Event")
            .onInterface(kMenuInterface)
            .withTimeout(5s)
            .withArguments(id, std::string("clicked"), sdbus::Variant(std::int32_t{0}), std::uint32_t{0});
    }

    // Both clicks in one message: the tray queues them together, before the
    // program draws its next frame.
    void click_twice_at_once(std::int32_t id) {
        std::vector<std::int32_t> errors;
        menu_->callMethod("EventGroup")
            .onInterface(kMenuInterface)
            .withTimeout(5s)
            .withArguments(std::vector<MenuEvent>{{id, "clicked", sdbus::Variant(std::int32_t{0}), 0u},
                                                  {id, "clicked", sdbus::Variant(std::int32_t{0}), 0u}})
            .storeResultsTo(errors);
        EXPECT_TRUE(errors.empty());
    }

    // Two separate messages sent without waiting for the first reply.
    void click_twice_quickly(std::int32_t id) {
        for (int i = 0; i < 2; ++i) {
            auto call = menu_->createMethodCall(kMenuInterface, "Event");
            call << id << std::string("clicked") << sdbus::Variant(std::int32_t{0}) << std::uint32_t{0};
            call.dontExpectReply();
            menu_->callMethod(call);
        }
    }

private:
    std::unique_ptr<sdbus::IConnection> connection_;
    std::unique_ptr<sdbus::IProxy> item_;
    std::unique_ptr<sdbus::IProxy> menu_;
};

class Tray : public ::testing::Test {
protected:
    // Starts the program on the private bus and waits for its window and for
    // its icon to register with the watcher.
    void start(std::map<std::string, std::optional<std::string>> env = {}) {
        env["DBUS_SESSION_BUS_ADDRESS"] = bus.address();
        app = std::make_unique<Fernlark>(desktop, data.str(), FernlarkOptions{.env = env});
        window = app->wait_for_window();
        ASSERT_FALSE(window.empty()) << app->stderr_text();
        if (!watcher) return;
        ASSERT_TRUE(eventually([&] { return !watcher->items().empty(); })) << app->stderr_text();
        panel = std::make_unique<Panel>(bus.address(), watcher->items().front());
        reply_arrives();
    }

    // The watcher has recorded the icon; its reply, which tells the program
    // that a panel shows the icon (so closing hides to it), is on its way.
    static void reply_arrives() { std::this_thread::sleep_for(500ms); }

    void close_to_tray_on() { write_file((data / "settings.json").string(), R"({"close_to_tray": true})"); }

    std::filesystem::path timer_file() const { return data / "timer.json"; }

    // The "kind" of the stored timer status, or "" while there is no readable file.
    std::string stored_status() const { return fltest::stored_status(data.path()); }

    bool exits_with_zero() {
        const auto status = app->process().wait_for(10s);
        return status.has_value() && *status == 0;
    }

    Desktop desktop;
    TempDir data;
    PrivateBus bus;
    std::unique_ptr<TestWatcher> watcher = std::make_unique<TestWatcher>(bus.address());
    std::unique_ptr<Fernlark> app;
    std::string window;
    std::unique_ptr<Panel> panel;
};

TEST_F(Tray, CloseHidesTheWindowAndALeftClickBringsItBack) {
    close_to_tray_on();
    start();
    ASSERT_TRUE(eventually([&] { return desktop.window_viewable(window); }));

    desktop.close_window(window);
    EXPECT_TRUE(eventually([&] { return !desktop.window_viewable(window); }));
    EXPECT_TRUE(app->process().running());

    panel->left_click();
    EXPECT_TRUE(eventually([&] { return desktop.window_viewable(window); }));
    EXPECT_TRUE(eventually([&] { return desktop.tool({"xdotool", "getwindowfocus"}) == window + "\n"; }));

    // Hidden again, then minimised elsewhere: the menu's show item restores it.
    desktop.close_window(window);
    ASSERT_TRUE(eventually([&] { return !desktop.window_viewable(window); }));
    panel->click(kShowItem);
    ASSERT_TRUE(eventually([&] { return desktop.window_viewable(window); }));
    desktop.tool({"xdotool", "windowminimize", window});
    ASSERT_TRUE(eventually([&] { return !desktop.window_viewable(window); }));
    panel->left_click();
    EXPECT_TRUE(eventually([&] { return desktop.window_viewable(window); }));

    EXPECT_TRUE(app->process().running());
    EXPECT_EQ(app->stderr_text(), "");
}

TEST_F(Tray, WithoutAWatcherTheCloseButtonQuitsEvenWithCloseToTrayOn) {
    watcher.reset();
    close_to_tray_on();
    start();
    desktop.close_window(window);
    EXPECT_TRUE(exits_with_zero()) << app->stderr_text();
}

// A panel that starts after the program (autostart racing the panel at
// login) gets the icon, and closing hides to it from then on; a panel that
// restarts gets it again.
TEST_F(Tray, AWatcherThatAppearsLaterOrRestartsGetsTheIcon) {
    watcher.reset();
    close_to_tray_on();
    start();
    std::this_thread::sleep_for(2s);
    watcher = std::make_unique<TestWatcher>(bus.address());
    ASSERT_TRUE(eventually([&] { return watcher->items().size() == 1; })) << app->stderr_text();
    panel = std::make_unique<Panel>(bus.address(), watcher->items().front());
    EXPECT_EQ(panel->tooltip(), "Fernlark");
    reply_arrives();
    desktop.close_window(window);
    EXPECT_TRUE(eventually([&] { return !desktop.window_viewable(window); })) << "not hidden to the tray";
    EXPECT_TRUE(app->process().running());

    // The panel goes: a window hidden to its icon comes back. It returns: the icon registers again.
    watcher.reset();
    EXPECT_TRUE(eventually([&] { return desktop.window_viewable(window); }));
    watcher = std::make_unique<TestWatcher>(bus.address());
    ASSERT_TRUE(eventually([&] { return watcher->items().size() == 1; })) << app->stderr_text();

    // A middle click starts the timer.
    panel->middle_click();
    EXPECT_TRUE(eventually([&] { return stored_status() == "running"; }));
    EXPECT_EQ(app->stderr_text(), "");
}

struct LanguageCase {
    const char* language;
    std::vector<std::string> menu;
    const char* running_tooltip;  // how the tooltip starts while the focus phase runs
    const char* paused_marker;
    const char* pause_label;
};

void PrintTo(const LanguageCase& c, std::ostream* out) { *out << "LANGUAGE=" << c.language; }

class TrayLanguage : public Tray, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(TrayLanguage, StartPauseItemRunsTheTimerAndTheTextsFollow) {
    const LanguageCase& c = GetParam();
    start({{"LANGUAGE", c.language}});
    EXPECT_EQ(panel->tooltip(), "Fernlark");
    EXPECT_EQ(panel->menu_labels(), c.menu);

    panel->click(kStartPauseItem);
    EXPECT_TRUE(eventually([&] { return stored_status() == "running"; }));
    EXPECT_TRUE(eventually([&] { return panel->start_pause_label() == c.pause_label; }));
    EXPECT_THAT(panel->tooltip(), StartsWith(c.running_tooltip));

    panel->click(kStartPauseItem);
    EXPECT_TRUE(eventually([&] { return stored_status() == "paused"; }));
    EXPECT_TRUE(eventually([&] { return panel->start_pause_label() == "Start"; }));
    EXPECT_THAT(panel->tooltip(), StartsWith(c.running_tooltip));
    EXPECT_THAT(panel->tooltip(), EndsWith(std::string("(") + c.paused_marker + ")"));
    // The show and quit texts never change.
    EXPECT_EQ(panel->menu_labels().front(), c.menu.front());
    EXPECT_EQ(panel->menu_labels().back(), c.menu.back());
}

INSTANTIATE_TEST_SUITE_P(Languages, TrayLanguage,
                         ::testing::Values(LanguageCase{"en", {"Show Fernlark", "Start", "-", "Quit Fernlark"},
                                                        "Focus Time \u00B7 2", "Paused", "Pause"},
                                           LanguageCase{"nl", {"Toon Fernlark", "Start", "-", "Stop Fernlark"},
                                                        "Focustijd \u00B7 2", "Gepauzeerd", "Pauzeer"}),
                         [](const auto& info) { return std::string(info.param.language); });

TEST_F(Tray, TwoStartPauseClicksBetweenFramesAreBothCarriedOut) {
    start();
    panel->click_twice_at_once(kStartPauseItem);  // start, then pause
    EXPECT_TRUE(eventually([&] { return stored_status() == "paused"; }));
    EXPECT_TRUE(eventually([&] { return panel->start_pause_label() == "Start"; }));

    // Two messages this time; the file is gone so that only the clicks can bring it back.
    std::filesystem::remove(timer_file());
    panel->click_twice_quickly(kStartPauseItem);  // resume, then pause
    EXPECT_TRUE(eventually([&] { return stored_status() == "paused"; })) << "last stored: " << stored_status();
    EXPECT_TRUE(eventually([&] { return panel->start_pause_label() == "Start"; }));
}

TEST_F(Tray, QuitFromTheMenuStoresTheTimerAndExits) {
    close_to_tray_on();
    start();
    panel->click(kStartPauseItem);
    ASSERT_TRUE(eventually([&] { return stored_status() == "running"; }));
    // Whatever is stored now must come back from the write on exit.
    std::filesystem::remove(timer_file());

    panel->click(kQuitItem);
    EXPECT_TRUE(exits_with_zero()) << app->stderr_text();
    EXPECT_EQ(stored_status(), "running");
    EXPECT_EQ(app->stderr_text(), "");
}

}  // namespace

/*
 * Runs the tray against a private session bus, with a test watcher that accepts registrations and
 * a TestHost that acts as the panel. Calls from the host go over D-Bus into the tray, which puts a
 * TrayAction on a channel and calls the wake callback; the tests read both ends. In the other
 * direction, setters on the tray lead to signals, which the host records on its event loop thread.
 * Those arrive at no fixed moment, so the tests poll for them, while method calls wait for their
 * reply and can be checked at once. The bus address must be in the environment before a watcher,
 * tray or host is made.
 */
#include "platform/sni_tray.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <sdbus-c++/sdbus-c++.h>

#include "support/private_bus.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"
#include "support/test_watcher.hpp"

namespace fernlark {
namespace {

using namespace std::chrono_literals;

constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
constexpr const char* kMenuInterface = "com.canonical.dbusmenu";

using Properties = std::map<std::string, sdbus::Variant>;
using LayoutNode = sdbus::Struct<std::int32_t, Properties, std::vector<sdbus::Variant>>;
using Pixmap = sdbus::Struct<std::int32_t, std::int32_t, std::vector<std::uint8_t>>;
using ToolTip = sdbus::Struct<std::string, std::vector<Pixmap>, std::string, std::string>;

// The other side of the tray: what a panel does with it, on its own connection.
class TestHost {
public:
    // Handlers are attached before finishRegistration and the event loop starts last, so both
    // proxies are complete before the first signal is dispatched. From then on the handlers run on
    // the loop's thread, not the test's.
    explicit TestHost(const std::string& service) {
        connection_ = sdbus::createSessionBusConnection();
        item = sdbus::createProxy(*connection_, service, "/StatusNotifierItem");
        item->uponSignal("NewToolTip").onInterface(kItemInterface).call([this] { ++tooltip_signals; });
        item->finishRegistration();
        menu = sdbus::createProxy(*connection_, service, "/MenuBar");
        menu->uponSignal("LayoutUpdated").onInterface(kMenuInterface).call([this](std::uint32_t revision, std::int32_t) {
            std::lock_guard lock(mutex_);
            layout_revisions_.push_back(revision);
        });
        menu->uponSignal("ItemsPropertiesUpdated")
            .onInterface(kMenuInterface)
            .call([this](const std::vector<sdbus::Struct<std::int32_t, Properties>>& updated,
                         const std::vector<sdbus::Struct<std::int32_t, std::vector<std::string>>>&) {
                std::lock_guard lock(mutex_);
                // An update may carry other properties or none; only entries with a label are
                // recorded, in order of arrival.
                for (const auto& entry : updated) {
                    auto it = entry.get<1>().find("label");
                    if (it != entry.get<1>().end()) updated_labels_.push_back(it->second.get<std::string>());
                }
            });
        menu->finishRegistration();
        connection_->enterEventLoopAsync();
    }
    // The loop stops first so that no handler runs while the proxies go. The proxies are reset by
    // hand because members are destroyed in reverse order of declaration, which would take
    // connection_ away before item and menu.
    ~TestHost() {
        connection_->leaveEventLoop();
        item.reset();
        menu.reset();
    }

    template <typename T>
    T item_property(const std::string& name) {
        // get<T> throws if the variant holds another type, so reading a property also checks its
        // type on the wire.
        return item->getProperty(name).onInterface(kItemInterface).get<T>();
    }

    // The title is the third field, after the icon name and the icon pixmaps.
    std::string tooltip_title() { return item_property<ToolTip>("ToolTip").get<2>(); }

    // The menu's revision and the labels of its items, top to bottom ("-" for a separator).
    std::pair<std::uint32_t, std::vector<std::string>> layout() {
        std::uint32_t revision = 0;
        LayoutNode root;
        // Asks for everything below the root: parent 0, no depth limit (-1), and an empty name
        // list, which means all properties.
        menu->callMethod("GetLayout").onInterface(kMenuInterface).withArguments(0, -1, std::vector<std::string>()).storeResultsTo(revision, root);
        std::vector<std::string> labels;
        for (const auto& child : root.get<2>()) {
            const auto node = child.get<LayoutNode>();
            const Properties& props = node.get<1>();
            if (auto type = props.find("type"); type != props.end() && type->second.get<std::string>() == "separator") {
                labels.push_back("-");
            } else {
                // at() throws when an entry that is not a separator has no label, which fails the
                // test instead of hiding the entry.
                labels.push_back(props.at("label").get<std::string>());
            }
        }
        return {revision, labels};
    }

    // The ids come in the same order as the labels from layout() and include the separator, so
    // index 2 is the separator in both.
    std::vector<std::int32_t> item_ids() {
        std::uint32_t revision = 0;
        LayoutNode root;
        menu->callMethod("GetLayout").onInterface(kMenuInterface).withArguments(0, -1, std::vector<std::string>()).storeResultsTo(revision, root);
        std::vector<std::int32_t> ids;
        for (const auto& child : root.get<2>()) ids.push_back(child.get<LayoutNode>().get<0>());
        return ids;
    }

    void menu_event(std::int32_t id, const std::string& event) {
        // With no results to store, the call is made when the temporary ends with the statement.
        // It still waits for the reply, and an error reply is thrown as sdbus::Error.
        menu->callMethod("Event").onInterface(kMenuInterface).withArguments(id, event, sdbus::Variant(std::int32_t{0}), std::uint32_t{0});
    }

    // Returns a copy made under the lock, since the signal handler may append to the list at the
    // same time.
    std::vector<std::uint32_t> layout_revisions() {
        std::lock_guard lock(mutex_);
        return layout_revisions_;
    }
    std::vector<std::string> updated_labels() {
        std::lock_guard lock(mutex_);
        return updated_labels_;
    }

    std::unique_ptr<sdbus::IProxy> item;
    std::unique_ptr<sdbus::IProxy> menu;
    std::atomic<int> tooltip_signals{0};

private:
    // Guards the two lists below; tooltip_signals is atomic and needs no lock.
    std::mutex mutex_;
    std::vector<std::uint32_t> layout_revisions_;
    std::vector<std::string> updated_labels_;
    std::unique_ptr<sdbus::IConnection> connection_;
};

class SniTrayTest : public ::testing::Test {
protected:
    // Each call makes a new channel and replaces the receiver, so actions belongs to the tray made
    // last. The callback captures the fixture, which outlives a tray held in a test body.
    std::unique_ptr<SniTray> make_tray(Language language) {
        auto [tx, rx] = make_channel<TrayAction>();
        actions = std::move(rx);
        return SniTray::create(language, std::move(tx), [this] { ++wakes; });
    }

    std::optional<TrayAction> next_action() {
        TrayAction action{};
        // A timeout and a closed channel both become nullopt, which equals no action, so a
        // comparison in the test fails instead of hanging.
        if (actions.recv_for(5s, action) != RecvStatus::Value) return std::nullopt;
        return action;
    }

    std::string gdbus_call(const std::string& dest, const std::string& path, const std::string& method, std::vector<std::string> args) {
        // The bus address is given to the child explicitly. The result is compared as printed
        // text, including its final newline.
        std::vector<std::string> argv = {"gdbus", "call", "--session", "--dest", dest, "--object-path", path, "--method", method};
        argv.insert(argv.end(), args.begin(), args.end());
        return fltest::run_capture(argv, 10s, {{"DBUS_SESSION_BUS_ADDRESS", bus.address()}});
    }

    // Declaration order matters here: the bus has to exist before its address is put in the
    // environment, and both come before the watcher connects. Destruction runs the other way, so
    // the watcher goes before the bus.
    fltest::PrivateBus bus;
    fltest::ScopedEnv env{"DBUS_SESSION_BUS_ADDRESS", bus.address()};
    // Not installed, whatever this machine has (a test may say otherwise).
    fltest::ScopedEnv data_home{"XDG_DATA_HOME", "/nonexistent/fernlark-test"};
    fltest::ScopedEnv data_dirs{"XDG_DATA_DIRS", "/nonexistent/fernlark-test"};
    // Held by pointer so that a test can remove the watcher and start another while the bus keeps
    // running.
    std::unique_ptr<fltest::TestWatcher> watcher = std::make_unique<fltest::TestWatcher>();
    Receiver<TrayAction> actions;
    std::atomic<int> wakes{0};
};

TEST_F(SniTrayTest, RegistersWithTheWatcherUnderItsOwnName) {
    auto tray = make_tray(Language::English);
    ASSERT_NE(tray, nullptr);
    const std::string expected = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-1";
    EXPECT_EQ(tray->service_name(), expected);
    // Compares the whole list, so a missing name, a wrong one or a second registration would all
    // fail.
    EXPECT_TRUE(fltest::eventually([&] { return watcher->items() == std::vector<std::string>{expected}; }));
}

TEST_F(SniTrayTest, ShowsTheIconTitleAndMenuToTheHost) {
    auto tray = make_tray(Language::English);
    ASSERT_NE(tray, nullptr);
    TestHost host(tray->service_name());
    EXPECT_EQ(host.item_property<std::string>("Category"), "ApplicationStatus");
    EXPECT_EQ(host.item_property<std::string>("Id"), "Fernlark");
    EXPECT_EQ(host.item_property<std::string>("Title"), "Fernlark");
    EXPECT_EQ(host.item_property<std::string>("Status"), "Active");
    EXPECT_EQ(host.item_property<bool>("ItemIsMenu"), false);
    EXPECT_EQ(host.item_property<sdbus::ObjectPath>("Menu"), "/MenuBar");
    EXPECT_EQ(host.tooltip_title(), "Fernlark");
    // Not installed: no themed icon, the pixmaps alone.
    EXPECT_EQ(host.item_property<std::string>("IconName"), "");

    const auto pixmaps = host.item_property<std::vector<Pixmap>>("IconPixmap");
    ASSERT_EQ(pixmaps.size(), 4u);
    const int sizes[] = {16, 22, 32, 48};
    for (size_t i = 0; i < pixmaps.size(); ++i) {
        EXPECT_EQ(pixmaps[i].get<0>(), sizes[i]);
        EXPECT_EQ(pixmaps[i].get<1>(), sizes[i]);
        // Four bytes per pixel and no row padding: the 16-pixel icon takes 16 * 16 * 4 = 1024
        // bytes, the 48-pixel one 9216.
        ASSERT_EQ(pixmaps[i].get<2>().size(), static_cast<size_t>(sizes[i] * sizes[i] * 4));
        // ARGB, big-endian: the salmon corner.
        const std::vector<std::uint8_t> corner(pixmaps[i].get<2>().begin(), pixmaps[i].get<2>().begin() + 4);
        EXPECT_EQ(corner, (std::vector<std::uint8_t>{0xFF, 0xFF, 0x89, 0x6B})) << sizes[i];
    }

    EXPECT_EQ(host.menu->getProperty("Version").onInterface(kMenuInterface).get<std::uint32_t>(), 3u);
}

// Installed in a data directory the desktop searches: the host gets the
// themed name; installed only under the program's own prefix, a theme path too.
TEST_F(SniTrayTest, NamesTheInstalledIcon) {
    fltest::TempDir data;
    std::filesystem::create_directories(data / "icons/hicolor/48x48/apps");
    // The content is not a real image, so the expected name has to come from the file's place and
    // name alone.
    fltest::write_file((data / "icons/hicolor/48x48/apps/org.fernlark.Fernlark.png").string(), "png");
    // Set before the tray is made, so the tray finds it whenever it looks. The missing first
    // directory must be passed over to reach the second.
    fltest::ScopedEnv dirs{"XDG_DATA_DIRS", "/nonexistent:" + data.str()};
    auto tray = make_tray(Language::English);
    ASSERT_NE(tray, nullptr);
    TestHost host(tray->service_name());
    EXPECT_EQ(host.item_property<std::string>("IconName"), "org.fernlark.Fernlark");
    EXPECT_EQ(host.item_property<std::string>("IconThemePath"), "");
    EXPECT_EQ(host.item_property<std::vector<Pixmap>>("IconPixmap").size(), 4u);  // still there for hosts without a theme
}

// The wire forms exactly as another D-Bus library sees them.
TEST_F(SniTrayTest, SpeaksTheExpectedSignatures) {
    auto tray = make_tray(Language::English);
    ASSERT_NE(tray, nullptr);
    const std::string svc = tray->service_name();
    // In gdbus output the outer parentheses are the reply, <> is a variant, and @a(iiay) [] is an
    // empty pixmap list with its type spelled out.
    EXPECT_EQ(gdbus_call(svc, "/StatusNotifierItem", "org.freedesktop.DBus.Properties.Get", {kItemInterface, "ToolTip"}),
              "(<('', @a(iiay) [], 'Fernlark', '')>,)\n");
    EXPECT_EQ(gdbus_call(svc, "/StatusNotifierItem", "org.freedesktop.DBus.Properties.Get", {kItemInterface, "Menu"}),
              "(<objectpath '/MenuBar'>,)\n");
    // The int32 prefix keeps gdbus from reading -1 as an option, and @as gives the empty list a
    // type.
    const std::string layout = gdbus_call(svc, "/MenuBar", "com.canonical.dbusmenu.GetLayout", {"0", "int32 -1", "@as []"});
    // Only the type of the revision is checked, as its number is not fixed; the rest is searched
    // for as fragments.
    EXPECT_EQ(layout.rfind("(uint32 ", 0), 0u) << layout;
    EXPECT_NE(layout.find("'label': <'Show Fernlark'>"), std::string::npos) << layout;
    EXPECT_NE(layout.find("'type': <'separator'>"), std::string::npos) << layout;
    const std::string introspection = gdbus_call(svc, "/StatusNotifierItem", "org.freedesktop.DBus.Introspectable.Introspect", {});
    for (const char* part : {"name=\"Activate\"", "name=\"ContextMenu\"", "name=\"SecondaryActivate\"", "name=\"Scroll\"",
                             "name=\"NewToolTip\"", "name=\"NewIcon\"", "name=\"NewTitle\"", "name=\"NewStatus\"",
                             "name=\"IconPixmap\" type=\"a(iiay)\"", "name=\"ToolTip\" type=\"(sa(iiay)ss)\""}) {
        EXPECT_NE(introspection.find(part), std::string::npos) << part;
    }
}

struct MenuCase {
    Language language;
    std::vector<std::string> labels;
};

// GoogleTest finds this by argument-dependent lookup when it describes a parameter. It needs at
// least one label, since front() on an empty vector is undefined.
void PrintTo(const MenuCase& c, std::ostream* out) { *out << c.labels.front(); }

// SniTrayTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class SniTrayMenuTest : public SniTrayTest, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(SniTrayMenuTest, ReadsInTheLanguageAtCreation) {
    auto tray = make_tray(GetParam().language);
    ASSERT_NE(tray, nullptr);
    TestHost host(tray->service_name());
    EXPECT_EQ(host.layout().second, GetParam().labels);
}

INSTANTIATE_TEST_SUITE_P(Languages, SniTrayMenuTest,
                         ::testing::Values(MenuCase{Language::English, {"Show Fernlark", "Start", "-", "Quit Fernlark"}},
                                           MenuCase{Language::Dutch, {"Toon Fernlark", "Start", "-", "Stop Fernlark"}},
                                           // An unresolved language reads English.
                                           MenuCase{Language::System, {"Show Fernlark", "Start", "-", "Quit Fernlark"}}),
                         [](const auto& info) {
                             // Test names must be unique, and English and System share the same
                             // labels, so the name comes from the language.
                             return std::string(info.param.language == Language::Dutch     ? "Dutch"
                                                : info.param.language == Language::English ? "English"
                                                                                           : "Unresolved");
                         });

TEST_F(SniTrayTest, ClicksBecomeActionsAndWakeTheApp) {
    auto tray = make_tray(Language::English);
    ASSERT_NE(tray, nullptr);
    TestHost host(tray->service_name());

    // The registration woke the app once (the icon is shown now).
    ASSERT_TRUE(fltest::eventually([&] { return tray->shown() && wakes.load() == 1; }));
    // Counts the coming click in advance: one wake from registration plus one makes 2. Waiting for
    // registration first keeps its wake from landing in the middle of these counts.
    const int wakes_before = wakes.load() + 1;

    // A left click on the icon.
    host.item->callMethod("Activate").onInterface(kItemInterface).withArguments(10, 20);
    EXPECT_EQ(next_action(), TrayAction::Show);
    EXPECT_EQ(wakes.load(), wakes_before);

    // Each menu item, top to bottom; the separator does nothing.
    const std::vector<std::int32_t> ids = host.item_ids();
    ASSERT_EQ(ids.size(), 4u);
    // Four clicks are sent but only three actions are expected, because the third id is the
    // separator.
    for (std::int32_t id : ids) host.menu_event(id, "clicked");
    EXPECT_EQ(next_action(), TrayAction::Show);
    EXPECT_EQ(next_action(), TrayAction::StartPause);
    EXPECT_EQ(next_action(), TrayAction::Quit);
    // try_recv does not wait. Every click above has been answered by now, so an action from the
    // separator would already have shown up among the three or here.
    EXPECT_EQ(actions.try_recv(), std::nullopt);
    // Three more wakes on top of 2 make 5, one for each action and none for the separator.
    EXPECT_EQ(wakes.load() - wakes_before, 3);

    // A middle click starts or pauses.
    host.item->callMethod("SecondaryActivate").onInterface(kItemInterface).withArguments(1, 1);
    EXPECT_EQ(next_action(), TrayAction::StartPause);

    // Events that are not clicks, scrolling either way, and the right click that opens the menu.
    host.menu_event(ids[1], "hovered");
    host.menu_event(ids[0], "opened");
    host.item->callMethod("ContextMenu").onInterface(kItemInterface).withArguments(1, 1);
    host.item->callMethod("Scroll").onInterface(kItemInterface).withArguments(120, std::string("vertical"));
    // The smallest 32-bit value, written as a subtraction so that it stays an int. The literal
    // -2147483648 would have type long and go out with a different D-Bus signature.
    host.item->callMethod("Scroll").onInterface(kItemInterface).withArguments(-2147483647 - 1, std::string("horizontal"));
    host.item->callMethod("Scroll").onInterface(kItemInterface).withArguments(3, std::string("sideways"));
    EXPECT_EQ(actions.try_recv(), std::nullopt);

    // A batch of events, with one for an item that does not exist.
    std::vector<std::int32_t> errors;
    // The valid click on the last item must still take effect, while the unknown id 99 comes back
    // in the result instead of failing the whole call.
    host.menu->callMethod("EventGroup")
        .onInterface(kMenuInterface)
        .withArguments(std::vector<sdbus::Struct<std::int32_t, std::string, sdbus::Variant, std::uint32_t>>{
            {ids[3], "clicked", sdbus::Variant(0), 0u}, {99, "clicked", sdbus::Variant(0), 0u}})
        .storeResultsTo(errors);
    EXPECT_EQ(errors, std::vector<std::int32_t>{99});
    EXPECT_EQ(next_action(), TrayAction::Quit);

    // An unknown item is an error for the caller, not for the tray.
    EXPECT_THROW(host.menu_event(99, "clicked"), sdbus::Error);
    // The same tray must still answer after the failed call.
    host.item->callMethod("Activate").onInterface(kItemInterface).withArguments(0, 0);
    EXPECT_EQ(next_action(), TrayAction::Show);
}

TEST_F(SniTrayTest, StartPauseLabelFollowsTheTimer) {
    auto tray = make_tray(Language::Dutch);
    ASSERT_NE(tray, nullptr);
    TestHost host(tray->service_name());
    // The first revision is the baseline that the later ones have to exceed.
    const auto [first_revision, first_labels] = host.layout();
    EXPECT_EQ(first_labels[1], "Start");

    tray->set_start_pause_label(true, Language::Dutch);
    // The label change and the new layout revision are announced by separate signals, so each gets
    // its own wait.
    EXPECT_TRUE(fltest::eventually([&] { return host.updated_labels() == std::vector<std::string>{"Pauzeer"}; }));
    EXPECT_TRUE(fltest::eventually([&] { return host.layout_revisions().size() == 1; }));
    EXPECT_GT(host.layout_revisions()[0], first_revision);
    const auto [revision, labels] = host.layout();
    // The layout must carry the revision that was announced, so a host can tell that it has
    // fetched the current one.
    EXPECT_EQ(revision, host.layout_revisions()[0]);
    EXPECT_EQ(labels, (std::vector<std::string>{"Toon Fernlark", "Pauzeer", "-", "Stop Fernlark"}));

    // The language changed to English meanwhile: only this item follows it.
    tray->set_start_pause_label(true, Language::English);
    tray->set_start_pause_label(true, Language::English);  // unchanged: nothing to tell
    tray->set_start_pause_label(false, Language::English);
    EXPECT_TRUE(fltest::eventually([&] { return host.updated_labels().size() == 3; }));
    // Four calls give three updates. An update for the repeated call would have arrived before
    // "Start" and made the third entry "Pause".
    EXPECT_EQ(host.updated_labels(), (std::vector<std::string>{"Pauzeer", "Pause", "Start"}));
    const auto revisions = host.layout_revisions();
    ASSERT_EQ(revisions.size(), 3u);
    EXPECT_LT(revisions[0], revisions[1]);
    EXPECT_LT(revisions[1], revisions[2]);
    // The first and last items keep the Dutch of creation. "Start" reads the same in both
    // languages, so here only the list above shows the switch.
    EXPECT_EQ(host.layout().second, (std::vector<std::string>{"Toon Fernlark", "Start", "-", "Stop Fernlark"}));
}

TEST_F(SniTrayTest, TooltipFollowsTheStatusLine) {
    auto tray = make_tray(Language::English);
    ASSERT_NE(tray, nullptr);
    TestHost host(tray->service_name());
    tray->set_tooltip("Focus Time \u00B7 25:00");
    EXPECT_TRUE(fltest::eventually([&] { return host.tooltip_signals.load() == 1; }));
    // The signal handler takes no text, so the new title is read from the property afterwards.
    EXPECT_EQ(host.tooltip_title(), "Focus Time \u00B7 25:00");
    tray->set_tooltip("Focus Time \u00B7 25:00");  // unchanged
    tray->set_tooltip("Fernlark");
    // Three calls, two signals: the repeated text in between must not add one.
    EXPECT_TRUE(fltest::eventually([&] { return host.tooltip_signals.load() == 2; }));
    EXPECT_EQ(host.tooltip_title(), "Fernlark");
}

TEST_F(SniTrayTest, RegistersAgainWhenTheWatcherRestarts) {
    auto tray = make_tray(Language::English);
    ASSERT_NE(tray, nullptr);
    // Waits until the icon is shown, so that the later !shown() is a real change and not the state
    // before registration.
    ASSERT_TRUE(fltest::eventually([&] { return watcher->items().size() == 1 && tray->shown(); }));
    watcher.reset();
    EXPECT_TRUE(fltest::eventually([&] { return !tray->shown(); }));
    watcher = std::make_unique<fltest::TestWatcher>();
    // This watcher is a new object, so the name can only be in its list if the tray registered a
    // second time.
    EXPECT_TRUE(fltest::eventually([&] { return watcher->items() == std::vector<std::string>{tray->service_name()}; }));
    EXPECT_TRUE(fltest::eventually([&] { return tray->shown(); }));
}

// A panel that starts after the program (at login, say) still gets the icon.
TEST_F(SniTrayTest, AWatcherThatAppearsLaterGetsTheIcon) {
    // Removes the fixture's watcher before the tray exists. Creation must still succeed, as the
    // bus itself is there.
    watcher.reset();
    auto tray = make_tray(Language::English);
    ASSERT_NE(tray, nullptr);
    // That something does not happen cannot be polled for, so a fixed wait gives a wrong shown()
    // time to appear.
    std::this_thread::sleep_for(2s);
    EXPECT_FALSE(tray->shown());
    // Taken after the wait, so only wakes that follow the watcher's arrival count.
    const int wakes_before = wakes.load();
    watcher = std::make_unique<fltest::TestWatcher>();
    EXPECT_TRUE(fltest::eventually([&] { return watcher->items() == std::vector<std::string>{tray->service_name()}; }));
    EXPECT_TRUE(fltest::eventually([&] { return tray->shown(); }));
    EXPECT_GT(wakes.load(), wakes_before);
}

// Uses no fixture, since SniTrayTest would start a bus.
TEST(SniTrayWithoutBus, NoSessionBusMeansNoTray) {
    fltest::TempDir dir;
    // The address names a socket in a new directory where none was created, so connecting fails;
    // create must then return null.
    fltest::ScopedEnv env{"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (dir / "no-bus").string()};
    auto [tx, rx] = make_channel<TrayAction>();
    EXPECT_EQ(SniTray::create(Language::English, std::move(tx), [] {}), nullptr);
}

}  // namespace
}  // namespace fernlark

// The application's bus interface on a private session bus, driven the way a
// second start, the command line or a panel drives it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <regex>
#include <thread>
#include <vector>

#include <sdbus-c++/sdbus-c++.h>

#include "platform/app_bus.hpp"
#include "support/private_bus.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"

using namespace fernlark;
using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

namespace {

using PlatformData = std::map<std::string, sdbus::Variant>;

// The cycle of 2 comes back as the Cycle property. The phase keeps its default value, which the
// bus publishes as "focus".
TimerState running_focus(Instant end) {
    TimerState state;
    state.cycle_index = 2;
    state.status = Running{end};
    return state;
}

// Member order matters here. The private bus comes up first, and the environment variable points
// at it before anything connects. Destruction runs backwards: the proxy goes before its
// connection, and app_bus goes before the wakes counter its callback writes to and before the bus
// itself.
class AppBusTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The sending half moves into AppBus and the receiving half stays in the fixture, so
        // queued() sees exactly what the bus side passed on.
        auto [tx, rx] = make_channel<AppRequest>();
        requests = std::move(rx);
        app_bus = AppBus::start({name, kApplicationId}, "/data/dir", std::move(tx), [this] { ++wakes; });
        ASSERT_TRUE(app_bus);
        client = sdbus::createSessionBusConnectionWithAddress(bus.address());
        // The proxy only refers to the client connection and does not own it, so the client has to
        // outlive it.
        proxy = sdbus::createProxy(*client, name, kApplicationPath);
    }

    // Waits for the reply. An error reply comes back as a thrown sdbus::Error, so a plain call to
    // this helper also checks that the action was accepted.
    void activate_action(const std::string& action, std::vector<sdbus::Variant> parameter = {}) {
        proxy->callMethod("ActivateAction")
            .onInterface(kApplicationInterface)
            .withTimeout(5s)
            .withArguments(action, parameter, PlatformData{});
    }

    // Takes what is already in the channel and does not wait for more. Tests call it straight
    // after a synchronous call has returned, so they rely on a request being queued before its
    // reply is sent.
    std::vector<AppRequest> queued() {
        std::vector<AppRequest> out;
        while (auto r = requests.try_recv()) out.push_back(*r);
        return out;
    }

    // Asks the bus daemon rather than AppBus, so the answer is what other programs would see. A
    // name without an owner gives false, not an error.
    bool owned(const std::string& bus_name) {
        auto driver = sdbus::createProxy(*client, "org.freedesktop.DBus", "/org/freedesktop/DBus");
        bool result = false;
        driver->callMethod("NameHasOwner").onInterface("org.freedesktop.DBus").withArguments(bus_name).storeResultsTo(result);
        return result;
    }

    fltest::PrivateBus bus;
    fltest::ScopedEnv session{"DBUS_SESSION_BUS_ADDRESS", bus.address()};
    fltest::TempDir data;
    const std::string name = directory_bus_name(data.path());
    Receiver<AppRequest> requests;
    std::atomic<int> wakes{0};
    std::unique_ptr<AppBus> app_bus;
    std::unique_ptr<sdbus::IConnection> client;
    std::unique_ptr<sdbus::IProxy> proxy;
};


TEST(AppBusNames, OneNamePerDirectoryWhateverItsSpelling) {
    fltest::TempDir a, b;
    const std::string name = directory_bus_name(a.path());
    EXPECT_TRUE(std::regex_match(name, std::regex(R"(org\.fernlark\.Fernlark\.Dir_[0-9a-f]{16})"))) << name;
    EXPECT_EQ(directory_bus_name(a.path() / ""), name);
    // The path through b's parent leads back to a because both temporary directories sit side by
    // side. The name must therefore come from the resolved directory, not from the text of the
    // path.
    EXPECT_EQ(directory_bus_name(b.path() / ".." / a.path().filename()), name);
    EXPECT_NE(directory_bus_name(b.path()), name);
    // A directory that does not exist yet has its name already.
    EXPECT_EQ(directory_bus_name(a.path() / "later"), directory_bus_name(a.path() / "later" / "."));
}

TEST_F(AppBusTest, OwnsTheDirectoryNameAndTheApplicationId) {
    EXPECT_TRUE(owned(name));
    EXPECT_TRUE(owned(kApplicationId));
    // A second copy cannot take the directory's name.
    auto [tx, rx] = make_channel<AppRequest>();
    // The fixture's app_bus still owns the name, so start has to return null instead of waiting
    // for it or sharing it.
    EXPECT_FALSE(AppBus::start({name}, "/data/dir", std::move(tx), nullptr));
}

TEST_F(AppBusTest, RequestsAreQueuedInOrderAndWakeTheWindow) {
    // Five actions, one Activate and one Open make seven requests and seven wakes. Activate and
    // Open both arrive as Show, and the file passed to Open does not change that.
    for (const char* action : {"start-pause", "skip", "reset", "show", "quit"}) activate_action(action);
    proxy->callMethod("Activate").onInterface(kApplicationInterface).withTimeout(5s).withArguments(
        PlatformData{{"desktop-startup-id", sdbus::Variant(std::string("id"))}});
    proxy->callMethod("Open").onInterface(kApplicationInterface).withTimeout(5s).withArguments(
        std::vector<std::string>{"file:///tmp/x"}, PlatformData{});
    EXPECT_THAT(queued(), ElementsAre(AppRequest::StartPause, AppRequest::Skip, AppRequest::Reset, AppRequest::Show,
                                      AppRequest::Quit, AppRequest::Show, AppRequest::Show));
    EXPECT_EQ(wakes, 7);
}

TEST_F(AppBusTest, UnknownActionsAndParametersAreRefused) {
    // "Skip" differs from the valid "skip" only in case, so names are matched exactly. The last
    // entry has a valid name but is refused because it carries a parameter.
    for (const auto& [action, parameter] : std::vector<std::pair<std::string, std::vector<sdbus::Variant>>>{
             {"explode", {}}, {"", {}}, {"Skip", {}}, {"skip", {sdbus::Variant(std::int32_t{1})}}}) {
        try {
            activate_action(action, parameter);
            ADD_FAILURE() << "accepted: " << action;
        } catch (const sdbus::Error& e) {
            EXPECT_EQ(e.getName(), "org.freedesktop.DBus.Error.InvalidArgs") << action;
        }
    }
    // A refusal must leave no trace: nothing queued and the window not woken.
    EXPECT_TRUE(queued().empty());
    EXPECT_EQ(wakes, 0);
}

TEST_F(AppBusTest, PublishesTheTimerWithAChangeSignalOnlyOnChange) {
    // The signal handler runs on the listener's event loop thread while the test reads from its
    // own, so each access to changes takes this mutex.
    std::mutex mutex;
    std::vector<std::vector<std::string>> changes;
    auto listener = sdbus::createSessionBusConnectionWithAddress(bus.address());
    auto watched = sdbus::createProxy(*listener, name, kApplicationPath);
    watched->uponSignal("PropertiesChanged").onInterface("org.freedesktop.DBus.Properties").call(
        [&](const std::string& interface, const std::map<std::string, sdbus::Variant>& values, const std::vector<std::string>&) {
            // PropertiesChanged is one signal shared by all interfaces of an object, and its first
            // argument says which one changed.
            if (interface != kTimerInterface) return;
            std::vector<std::string> names;
            for (const auto& [key, value] : values) names.push_back(key);
            std::lock_guard lock(mutex);
            changes.push_back(names);
        });
    // The handler is registered before the loop starts and before the first publish, so the first
    // change cannot slip past.
    watched->finishRegistration();
    listener->enterEventLoopAsync();
    auto count = [&] {
        std::lock_guard lock(mutex);
        return changes.size();
    };

    // Before the first frame there is nothing true to read (a client then reads the files).
    std::map<std::string, sdbus::Variant> props;
    auto get_all = [&] {
        proxy->callMethod("GetAll").onInterface("org.freedesktop.DBus.Properties").withTimeout(5s).withArguments(std::string(kTimerInterface)).storeResultsTo(props);
    };
    EXPECT_THROW(get_all(), sdbus::Error);

    // Midnight on 2 March 2026 plus 9 h 25 min, which must read back as "2026-03-02T09:25:00Z".
    // The 754 seconds match the 12:34 in the status line: 12 * 60 + 34.
    const Instant end = Instant{std::chrono::sys_days{std::chrono::year{2026} / 3 / 2}.time_since_epoch()} + 9h + 25min;
    app_bus->publish("Focus Time \u00B7 12:34", running_focus(end), 754);
    ASSERT_TRUE(fltest::eventually([&] { return count() == 1; }));
    {
        std::lock_guard lock(mutex);
        // Phase and DataDirectory are not announced here, though GetAll returns both below.
        EXPECT_THAT(changes[0], UnorderedElementsAre("StatusLine", "State", "Cycle", "RemainingSeconds", "End"));
    }

    get_all();
    EXPECT_EQ(props.at("StatusLine").get<std::string>(), "Focus Time \u00B7 12:34");
    EXPECT_EQ(props.at("Phase").get<std::string>(), "focus");
    EXPECT_EQ(props.at("State").get<std::string>(), "running");
    // A variant gives up its value only as the exact type it holds, so these reads also pin the
    // types on the wire: 32 bits for Cycle, 64 for RemainingSeconds.
    EXPECT_EQ(props.at("Cycle").get<std::uint32_t>(), 2u);
    EXPECT_EQ(props.at("RemainingSeconds").get<std::uint64_t>(), 754u);
    EXPECT_EQ(props.at("End").get<std::string>(), "2026-03-02T09:25:00Z");
    EXPECT_EQ(props.at("DataDirectory").get<std::string>(), "/data/dir");

    // Every frame publishes; only a change is signalled.
    for (int i = 0; i < 20; ++i) app_bus->publish("Focus Time \u00B7 12:34", running_focus(end), 754);
    // The twenty identical frames before this must add nothing, so this one second's step brings
    // the count from 1 to 2 and names only the two properties that differ.
    app_bus->publish("Focus Time \u00B7 12:33", running_focus(end), 753);
    ASSERT_TRUE(fltest::eventually([&] { return count() == 2; }));
    // The wait above ends as soon as the second signal is in. This pause gives a surplus one time
    // to arrive and fail the count.
    std::this_thread::sleep_for(100ms);
    std::lock_guard lock(mutex);
    EXPECT_EQ(changes.size(), 2u);
    EXPECT_THAT(changes[1], UnorderedElementsAre("StatusLine", "RemainingSeconds"));
    listener->leaveEventLoop();
}

TEST_F(AppBusTest, ABusThatComesBackFindsTheCopyAgain) {
    app_bus->publish("Focus Time \u00B7 12:34", running_focus(Instant{}), 754);
    // Both belong to the daemon about to be killed, and the proxy has to go before the connection
    // it uses.
    proxy.reset();
    client.reset();
    bus.kill();
    // This state is published while no bus is there. The StatusLine read at the end must show
    // 12:33, so it has to be kept and served after the reconnect.
    app_bus->publish("Focus Time \u00B7 12:33", running_focus(Instant{}), 753);  // nobody to tell
    bus.restart();
    client = sdbus::createSessionBusConnectionWithAddress(bus.address());
    // AppBus reconnects and claims its name in its own time, so the test polls for the owner
    // before it calls anything on that name.
    EXPECT_TRUE(fltest::eventually([&] { return owned(name); }));
    proxy = sdbus::createProxy(*client, name, kApplicationPath);
    activate_action("skip");
    EXPECT_THAT(queued(), ElementsAre(AppRequest::Skip));
    const auto line = proxy->getProperty("StatusLine").onInterface(kTimerInterface).get<std::string>();
    EXPECT_EQ(line, "Focus Time \u00B7 12:33");
}

TEST_F(AppBusTest, TheBusGoingAwayEndsNothingButTheBus) {
    // The daemon's own process id, from the daemon.
    auto driver = sdbus::createProxy(*client, "org.freedesktop.DBus", "/org/freedesktop/DBus");
    std::uint32_t daemon = 0;
    driver->callMethod("GetConnectionUnixProcessID").onInterface("org.freedesktop.DBus").withArguments(std::string("org.freedesktop.DBus")).storeResultsTo(daemon);
    // Guards the kill below: a process id of 0 would send SIGKILL to the test's own process group.
    ASSERT_GT(daemon, 0u);
    driver.reset();
    proxy.reset();
    ASSERT_EQ(kill(static_cast<pid_t>(daemon), SIGKILL), 0);
    // Leaves time for the lost connection to be noticed, so that the calls below meet a bus
    // already known to be gone.
    std::this_thread::sleep_for(300ms);

    // Still here: the window goes on publishing, and the bus is let go cleanly.
    app_bus->publish("Break Time \u00B7 4:59", TimerState{}, 299);
    app_bus->publish("Break Time \u00B7 4:58", TimerState{}, 298);
    // Tearing down with a dead daemon must return normally. Reaching the next line is the whole
    // check.
    app_bus.reset();
    SUCCEED();
}

}  // namespace

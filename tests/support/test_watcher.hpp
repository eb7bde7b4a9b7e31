#pragma once
// A StatusNotifierWatcher of the test's own on a session bus: it owns the
// watcher's name and records the items that register with it.
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sdbus-c++/sdbus-c++.h>

namespace fltest {

class TestWatcher {
public:
    // On the bus that DBUS_SESSION_BUS_ADDRESS names.
    TestWatcher() : TestWatcher(sdbus::createSessionBusConnection()) {}
    // On the bus at `bus_address`, whatever this process's environment says.
    explicit TestWatcher(const std::string& bus_address) : TestWatcher(sdbus::createSessionBusConnectionWithAddress(bus_address)) {}
    ~TestWatcher() {
        connection_->leaveEventLoop();
        if (loop_.joinable()) loop_.join();
        object_.reset();
    }
    TestWatcher(const TestWatcher&) = delete;
    TestWatcher& operator=(const TestWatcher&) = delete;

    std::vector<std::string> items() const {
        std::lock_guard lock(mutex_);
        return items_;
    }

private:
    explicit TestWatcher(std::unique_ptr<sdbus::IConnection> connection) : connection_(std::move(connection)) {
        connection_->requestName("org.kde.StatusNotifierWatcher");
        object_ = sdbus::createObject(*connection_, "/StatusNotifierWatcher");
        const char* iface = "org.kde.StatusNotifierWatcher";
        object_->registerMethod("RegisterStatusNotifierItem").onInterface(iface).implementedAs([this](const std::string& service) {
            std::lock_guard lock(mutex_);
            items_.push_back(service);
        });
        object_->registerMethod("RegisterStatusNotifierHost").onInterface(iface).implementedAs([](const std::string&) {});
        object_->registerProperty("RegisteredStatusNotifierItems").onInterface(iface).withGetter([this] {
            std::lock_guard lock(mutex_);
            return items_;
        });
        object_->registerProperty("IsStatusNotifierHostRegistered").onInterface(iface).withGetter([] { return true; });
        object_->registerProperty("ProtocolVersion").onInterface(iface).withGetter([] { return 0; });
        object_->registerSignal("StatusNotifierItemRegistered").onInterface(iface).withParameters<std::string>();
        object_->finishRegistration();
        // Its own thread rather than enterEventLoopAsync: a bus that a test
        // kills ends the loop with an exception, which must not end the test.
        loop_ = std::thread([this] {
            try {
                connection_->enterEventLoop();
            } catch (...) {
            }
        });
    }

    mutable std::mutex mutex_;
    std::vector<std::string> items_;
    std::unique_ptr<sdbus::IConnection> connection_;
    std::unique_ptr<sdbus::IObject> object_;
    std::thread loop_;
};

}  // namespace fltest

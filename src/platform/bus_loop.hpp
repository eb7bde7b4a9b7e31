#pragma once
// A session-bus connection whose event loop runs on a named thread of our own.
// When the bus goes away (the dbus-daemon killed or restarted), sdbus-c++ ends
// the loop with an exception; here that ends the loop, not the program. The
// owner's objects are dropped, and every few seconds the loop tries to connect
// again and lets the owner build them anew on the fresh connection.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace sdbus {
class IConnection;
}

namespace fernlark {

class BusLoop {
public:
    struct Hooks {
        // Builds the owner's objects, matches and first calls on a connection
        // whose loop is not running yet. Runs on the caller of start() for the
        // first connection and on the bus thread after a reconnect; what it
        // throws counts as "no bus".
        std::function<void(sdbus::IConnection&)> attach;
        // Drops everything attach made; the connection is dropped right after.
        // Also called when attach threw halfway.
        std::function<void()> detach;
        // The bus went away (after detach); on the bus thread.
        std::function<void()> lost;
    };

    static constexpr std::chrono::seconds kRetryInterval{2};

    // Connects to the session bus, runs attach and starts the loop on the
    // thread `name`. Nothing when there is no session bus or attach throws.
    // `report` (may be empty) gets one line when the bus goes away.
    static std::unique_ptr<BusLoop> start(const std::string& name, Hooks hooks,
                                          std::function<void(const std::string&)> report = {},
                                          std::chrono::milliseconds retry = kRetryInterval);
    // Leaves the loop, joins the thread, detaches, then drops the connection.
    ~BusLoop();
    BusLoop(const BusLoop&) = delete;
    BusLoop& operator=(const BusLoop&) = delete;

private:
    BusLoop(Hooks hooks, std::function<void(const std::string&)> report, std::chrono::milliseconds retry);
    void run();
    bool wait_before_retry();
    void reconnect();

    Hooks hooks_;
    std::function<void(const std::string&)> report_;
    std::chrono::milliseconds retry_;

    std::mutex mutex_;  // guards the fields below
    std::condition_variable wake_;
    bool stopping_ = false;
    std::unique_ptr<sdbus::IConnection> connection_;

    std::thread thread_;
};

}  // namespace fernlark

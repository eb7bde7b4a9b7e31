#pragma once
// A private D-Bus session bus for one test: its own dbus-daemon with a config
// that auto-starts nothing installed on the machine.
#include <memory>
#include <string>

#include "support/process.hpp"
#include "support/temp_dir.hpp"

namespace fltest {

class PrivateBus {
public:
    PrivateBus();  // throws when the daemon does not come up
    ~PrivateBus();
    // The value for DBUS_SESSION_BUS_ADDRESS. It names the socket only (no
    // guid), so it still leads to the bus after a restart().
    const std::string& address() const { return address_; }

    // Kills the daemon (SIGKILL): every client loses the bus at once.
    void kill();
    // A new daemon at the same address (after kill()); throws when it does not come up.
    void restart();

private:
    void start();

    TempDir dir_;
    std::unique_ptr<Process> daemon_;
    std::string address_;
};

// python3-dbusmock's notification daemon on `bus_address`, recording Notify
// calls; read them with notify_calls().
class MockNotificationServer {
public:
    explicit MockNotificationServer(const std::string& bus_address);
    ~MockNotificationServer();
    // One line per Notify call so far: the raw output of the mock's
    // GetMethodCalls("Notify"), as gdbus prints it.
    std::string notify_calls() const;

private:
    std::string bus_address_;
    std::unique_ptr<Process> server_;
};

}  // namespace fltest

#pragma once
// The client side of the running copy's bus interface (platform/app_bus.hpp).
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "control/timer_report.hpp"
#include "platform/app_bus.hpp"

namespace sdbus {
class IConnection;
}

namespace fernlark {

class BusClient {
public:
    // Nothing, with `error` set, when there is no session bus.
    static std::unique_ptr<BusClient> connect(std::string& error);
    ~BusClient();

    // Whether a copy owns `name` now. Asking never starts anything.
    bool has_owner(const std::string& name);
    // Each returns the error text, or nullopt when the copy took the request.
    // Activate passes on the startup notification id and activation token of
    // the environment, so the window manager lets the window come forward.
    std::optional<std::string> activate(const std::string& name);
    std::optional<std::string> activate_action(const std::string& name, AppRequest request);
    // The timer's state as the copy publishes it; nullopt when it cannot be read.
    std::optional<TimerReport> read_report(const std::string& name);

private:
    explicit BusClient(std::unique_ptr<sdbus::IConnection> connection);
    std::unique_ptr<sdbus::IConnection> connection_;
};

}  // namespace fernlark

/*
 * Starts the accessibility launcher and then the registry as child processes, and runs the Python
 * reader against them. The constructor polls each service until it answers, and starts the
 * registry after the launcher has handed out a bus address. All children take their environment
 * from env(), so they meet on the same bus.
 */
#include "support/atspi_bus.hpp"

#include <stdexcept>

namespace fltest {

AtspiBus::AtspiBus(const std::string& session_bus, const std::string& display)
    : session_bus_(session_bus), display_(display) {
    launcher_ = std::make_unique<Process>(ProcessOptions{
        .argv = {"/usr/libexec/at-spi-bus-launcher", "--launch-immediately"},
        .env = env(),
    });
    std::string address;
    const bool up = eventually([&] {
        int status = -1;
        address = run_capture({"gdbus", "call", "--session", "--dest", "org.a11y.Bus", "--object-path", "/org/a11y/bus",
                               "--method", "org.a11y.Bus.GetAddress"},
                              std::chrono::seconds(5), env(), &status);
        return status == 0 && address.find("unix:") != std::string::npos;
    });
    if (!up) throw std::runtime_error("at-spi-bus-launcher did not start");
    // Started here rather than by the accessibility bus, so that it ends with
    // the test instead of outliving its bus.
    registry_ = std::make_unique<Process>(ProcessOptions{.argv = {"/usr/libexec/at-spi2-registryd"}, .env = env()});
    int status = -1;
    eventually([&] {
        reader({"registry"}, &status);
        return status == 0;
    });
    if (status != 0) throw std::runtime_error("at-spi2-registryd did not start");
}

AtspiBus::~AtspiBus() {
    // The registry is a client of the bus behind the launcher, so it goes first.
    registry_.reset();
    launcher_.reset();
}

// The nullopt removes AT_SPI_BUS_ADDRESS from the child. An address inherited from the surrounding
// desktop would otherwise lead clients to that desktop's bus.
std::map<std::string, std::optional<std::string>> AtspiBus::env() const {
    return {{"DBUS_SESSION_BUS_ADDRESS", session_bus_}, {"DISPLAY", display_}, {"AT_SPI_BUS_ADDRESS", std::nullopt}};
}

std::string AtspiBus::reader(const std::vector<std::string>& args, int* status) const {
    std::vector<std::string> argv{"/usr/bin/python3", FERNLARK_SOURCE_DIR "/tests/e2e/atspi_reader.py"};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_capture(argv, std::chrono::seconds(30), env(), status);
}

}  // namespace fltest

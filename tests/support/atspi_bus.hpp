#pragma once
// The accessibility stack a screen reader meets on a desktop, for one test:
// at-spi-bus-launcher (org.a11y.Bus on the given session bus, with the
// accessibility bus it starts) and the AT-SPI registry on that bus. Both are
// children of the test and end with it.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/process.hpp"

namespace fltest {

class AtspiBus {
public:
    AtspiBus(const std::string& session_bus, const std::string& display);  // throws when it does not come up
    ~AtspiBus();

    // Runs tests/e2e/atspi_reader.py with `args` as a reader would (stdout).
    std::string reader(const std::vector<std::string>& args, int* status = nullptr) const;
    // The environment of a reader: the session bus and the display.
    std::map<std::string, std::optional<std::string>> env() const;

private:
    std::string session_bus_;
    std::string display_;
    std::unique_ptr<Process> launcher_;
    std::unique_ptr<Process> registry_;
};

}  // namespace fltest

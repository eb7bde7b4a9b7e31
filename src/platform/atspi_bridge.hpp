#pragma once
// Screen readers: the window's accessible tree served on the accessibility
// bus with the AT-SPI D-Bus interfaces (Accessible, Component, Action, Value,
// Text, Selection, Application), registered with the AT-SPI registry.
//
// The bus work runs on a thread of its own ("fernlark-a11y"). The GUI thread
// only publishes a snapshot of the tree after a frame that changed it (a
// pointer swap) and takes readers' requests off a channel; it never waits on
// the bus. Each request calls `wake` so a frame is drawn to carry it out.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/accessible_tree.hpp"

namespace fernlark {

// The address of the accessibility bus: AT_SPI_BUS_ADDRESS, else what
// org.a11y.Bus on the session bus answers. Nothing when neither exists (it
// never starts a bus). Takes a few milliseconds at most.
std::optional<std::string> find_accessibility_bus();

class AtspiBridge {
public:
    // Connects to `bus_address` and registers on the bridge's own thread;
    // null when the thread cannot start.
    static std::unique_ptr<AtspiBridge> start(const std::string& bus_address, std::function<void()> wake);
    ~AtspiBridge();
    AtspiBridge(const AtspiBridge&) = delete;
    AtspiBridge& operator=(const AtspiBridge&) = delete;

    // From the GUI thread: the tree readers see from now on.
    void publish(std::shared_ptr<const AccessibleTree> tree);
    // From the GUI thread: the requests that arrived since the last call.
    std::vector<AccessibleRequest> take_requests();

    struct Impl;

private:
    explicit AtspiBridge(std::shared_ptr<Impl> impl);
    std::shared_ptr<Impl> impl_;
};

}  // namespace fernlark

/*
 * Runs a D-Bus daemon on a socket in a temporary directory, and a mock notification service that
 * can be attached to it. The bus constructor returns once the daemon has printed its address, so
 * address() can be handed to clients straight away. The mock is ready when its well-known name has
 * an owner on that bus.
 */
#include "support/private_bus.hpp"

#include <poll.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>

namespace fltest {

PrivateBus::PrivateBus() { start(); }

void PrivateBus::kill() {
    if (daemon_) daemon_->kill_and_wait();
}

// The old daemon must be gone before the new one starts, because both listen on the same socket
// path in dir_.
void PrivateBus::restart() {
    kill();
    daemon_.reset();
    start();
}

void PrivateBus::start() {
    const std::string config = (dir_ / "session.conf").string();
    write_file(config,
               "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig>\n"
               "  <type>session</type>\n"
               "  <listen>unix:path=" + (dir_ / "bus").string() + "</listen>\n"
               "  <auth>EXTERNAL</auth>\n"
               "  <policy context=\"default\">\n"
               "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
               "    <allow eavesdrop=\"true\"/>\n"
               "    <allow own=\"*\"/>\n"
               "  </policy>\n"
               "</busconfig>\n");
    // The daemon prints its address to descriptor 3, which is the write end of the pipe read
    // below. With --nofork the daemon stays the direct child, so killing that child kills the bus.
    daemon_ = std::make_unique<Process>(ProcessOptions{
        .argv = {"dbus-daemon", "--config-file=" + config, "--nofork", "--print-address=3"},
        .pipe_child_fd = 3,
    });
    std::string line;
    pollfd pfd{daemon_->pipe_fd(), POLLIN, 0};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The address may arrive in pieces, so reading goes on until a newline. Polling in steps of
    // 100 ms keeps the deadline in force while the daemon is silent; end of file means that it
    // exited.
    while (std::chrono::steady_clock::now() < deadline && line.find('\n') == std::string::npos) {
        if (poll(&pfd, 1, 100) > 0) {
            char buf[256];
            const ssize_t n = read(daemon_->pipe_fd(), buf, sizeof buf);
            if (n <= 0) break;
            line.append(buf, static_cast<size_t>(n));
        }
    }
    while (!line.empty() && (line.back() == '\n' || line.back() == ' ')) line.pop_back();
    if (line.empty()) throw std::runtime_error("dbus-daemon did not start");
    // Turns "unix:path=/tmp/x/bus,guid=12ab" into "unix:path=/tmp/x/bus". Without a guid, find
    // returns npos and the whole line is kept.
    address_ = line.substr(0, line.find(",guid="));
}

PrivateBus::~PrivateBus() = default;

MockNotificationServer::MockNotificationServer(const std::string& bus_address) : bus_address_(bus_address) {
    server_ = std::make_unique<Process>(ProcessOptions{
        .argv = {"/usr/bin/python3", "-m", "dbusmock", "--template", "notification_daemon"},
        .env = {{"DBUS_SESSION_BUS_ADDRESS", bus_address}},
    });
    const bool up = eventually([&] {
        int status = -1;
        // GetNameOwner returns an error while nobody owns the name, so gdbus exits with a nonzero
        // status until the mock has registered.
        run_capture({"gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus",
                     "--method", "org.freedesktop.DBus.GetNameOwner", "org.freedesktop.Notifications"},
                    std::chrono::seconds(5), {{"DBUS_SESSION_BUS_ADDRESS", bus_address_}}, &status);
        return status == 0;
    });
    if (!up) throw std::runtime_error("mock notification server did not start");
}

MockNotificationServer::~MockNotificationServer() = default;

std::string MockNotificationServer::notify_calls() const {
    return run_capture({"gdbus", "call", "--session", "--dest", "org.freedesktop.Notifications", "--object-path",
                        "/org/freedesktop/Notifications", "--method", "org.freedesktop.DBus.Mock.GetMethodCalls", "Notify"},
                       std::chrono::seconds(5), {{"DBUS_SESSION_BUS_ADDRESS", bus_address_}});
}

}  // namespace fltest

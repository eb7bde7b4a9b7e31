#pragma once
// Desktop notifications through org.freedesktop.Notifications on the session
// bus. The connection is made on first use and again after a failure, so a
// bus or a notification daemon that appears later is picked up.
//
// Each notice carries the program's icon: its name when the icon is installed
// where the desktop looks for it, else the 64 x 64 pixels as "image-data";
// and the hints "desktop-entry" (the application ID) and "category"
// ("presence": the user's state changes between focus and break). A notice
// replaces the one shown before it, so stale timer notices never pile up.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace sdbus {
class IConnection;
class IProxy;
}  // namespace sdbus

namespace fernlark {

class DesktopNotifications {
public:
    // `timeout` bounds each call, so a hanging daemon cannot stall the caller.
    explicit DesktopNotifications(std::chrono::milliseconds timeout = std::chrono::seconds(3));
    ~DesktopNotifications();
    DesktopNotifications(const DesktopNotifications&) = delete;
    DesktopNotifications& operator=(const DesktopNotifications&) = delete;

    // Shows one notification; returns the error's description when it could
    // not be shown (no session bus, no notification service, a timeout...).
    std::optional<std::string> show(const std::string& app_name, const std::string& title, const std::string& body);

private:
    std::optional<std::string> connect();
    void disconnect();

    std::chrono::milliseconds timeout_;
    std::string app_icon_;          // the icon's name, or "" with image-data
    std::uint32_t last_id_ = 0;     // what the daemon called the last notice
    std::unique_ptr<sdbus::IConnection> connection_;
    std::unique_ptr<sdbus::IProxy> proxy_;
};

// A DesktopNotifications behind a plain function, the shape the notifier
// takes as its notification sink. Its connection is made on the first call,
// on the calling thread (the notifier's worker).
std::function<std::optional<std::string>(const std::string& app_name, const std::string& title, const std::string& body)>
make_desktop_notifications(std::chrono::milliseconds timeout = std::chrono::seconds(3));

}  // namespace fernlark

/*
 * Sends each notice as a blocking Notify call on the session bus and hands failures back as text
 * instead of throwing. show() first makes sure a connection and proxy exist, then passes the ID
 * the daemon gave the previous notice, so that the new one takes its place. A failed call drops
 * the proxy, the connection and that ID together, and the next show() starts from nothing. This
 * state has no lock, so calls on one object must not overlap.
 */
#include "platform/desktop_notifications.hpp"

#include <sdbus-c++/sdbus-c++.h>

#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <vector>

#include "platform/app_id.hpp"
#include "platform/icons.hpp"

namespace fernlark {
namespace {

using Hints = std::map<std::string, sdbus::Variant>;
// width, height, rowstride, has alpha, bits per sample, channels, pixels
using ImageData = sdbus::Struct<std::int32_t, std::int32_t, std::int32_t, bool, std::int32_t, std::int32_t, std::vector<std::uint8_t>>;

Hints notice_hints(bool with_image) {
    Hints hints{{"desktop-entry", sdbus::Variant(std::string(kApplicationId))}, {"category", sdbus::Variant(std::string("presence"))}};
    if (with_image) {
        // Pixels are packed RGBA without row padding, so the rowstride is width * 4: 256 bytes for
        // a row of 64 pixels.
        const IconImage icon = window_icon();
        hints.emplace("image-data", sdbus::Variant(ImageData(icon.width, icon.height, icon.width * 4, true, 8, 4,
                                                             std::vector<std::uint8_t>(icon.rgba.begin(), icon.rgba.end()))));
    }
    return hints;
}

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kObjectPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";

std::string describe(const sdbus::Error& e) {
    const std::string message = e.getMessage();
    return message.empty() ? e.getName() : e.getName() + ": " + message;
}

}  // namespace

DesktopNotifications::DesktopNotifications(std::chrono::milliseconds timeout) : timeout_(timeout) {
    // A name only helps where the desktop's icon lookup finds it.
    const auto installed = find_installed_icon();
    // Otherwise app_icon_ stays empty, which makes show() send the pixels.
    if (installed && installed->theme_path.empty()) app_icon_ = kApplicationId;
}

DesktopNotifications::~DesktopNotifications() { disconnect(); }

void DesktopNotifications::disconnect() {
    proxy_.reset();  // the proxy refers to the connection: drop it first
    connection_.reset();
    last_id_ = 0;  // a daemon met anew knows nothing of it
}

std::optional<std::string> DesktopNotifications::connect() {
    // The proxy is created last, so having one means the connection is ready too.
    if (proxy_) return std::nullopt;
    try {
        connection_ = sdbus::createSessionBusConnection();
        connection_->setMethodCallTimeout(timeout_);
        proxy_ = sdbus::createProxy(*connection_, kService, kObjectPath);
        return std::nullopt;
    } catch (const sdbus::Error& e) {
        // The throw may come after connection_ was set; clearing it leaves no half-made pair
        // behind.
        disconnect();
        return "no session bus: " + describe(e);
    } catch (const std::exception& e) {
        disconnect();
        return std::string("no session bus: ") + e.what();
    }
}

std::optional<std::string> DesktopNotifications::show(const std::string& app_name, const std::string& title,
                                                      const std::string& body) {
    if (auto error = connect()) return error;
    try {
        std::uint32_t id = 0;
        // A last_id_ of 0 asks for a new notice instead of a replacement, and the final -1 leaves
        // the expiry time to the daemon.
        proxy_->callMethod("Notify")
            .onInterface(kInterface)
            .withTimeout(timeout_)
            .withArguments(app_name, last_id_, app_icon_, title, body, std::vector<std::string>{}, notice_hints(app_icon_.empty()),
                           std::int32_t{-1})
            .storeResultsTo(id);
        last_id_ = id;
        return std::nullopt;
    } catch (const sdbus::Error& e) {
        // Start afresh next time: the bus may have gone away or come back.
        disconnect();
        return describe(e);
    } catch (const std::exception& e) {
        disconnect();
        return e.what();
    }
}

std::function<std::optional<std::string>(const std::string&, const std::string&, const std::string&)>
make_desktop_notifications(std::chrono::milliseconds timeout) {
    // std::function needs a copyable callable and DesktopNotifications cannot be copied; through
    // the shared pointer, copies of the function use one connection and one last ID.
    auto notifications = std::make_shared<DesktopNotifications>(timeout);
    return [notifications](const std::string& app_name, const std::string& title, const std::string& body) {
        return notifications->show(app_name, title, body);
    };
}

}  // namespace fernlark

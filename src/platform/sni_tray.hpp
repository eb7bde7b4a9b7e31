#pragma once
// The notification-area icon: a StatusNotifierItem with a com.canonical.dbusmenu
// menu ("Show Fernlark", "Start"/"Pause", a separator, "Quit Fernlark") on the
// session bus. Its D-Bus handlers run on a thread of their own; they never touch
// the application but put a TrayAction on the channel and call `wake`, which
// must be safe to call from any thread (the app posts an event to its loop).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "common/channel.hpp"
#include "model/settings.hpp"
#include "platform/tray_action.hpp"

namespace fernlark {

class SniTray {
public:
    // The icon with its menu in `language` (the start/pause item reads "Start").
    // Nothing when there is no session bus or no StatusNotifierWatcher on it:
    // then there is no tray. Never waits more than a few tens of milliseconds.
    static std::unique_ptr<SniTray> create(Language language, Sender<TrayAction> actions, std::function<void()> wake);
    ~SniTray();
    SniTray(const SniTray&) = delete;
    SniTray& operator=(const SniTray&) = delete;

    // From the GUI thread. Both do nothing when the text is unchanged and never
    // wait on the bus; a failure to tell the host is ignored.
    void set_tooltip(const std::string& text);
    // "Pause" ("Pauzeer") while the timer runs, otherwise "Start".
    void set_start_pause_label(bool running, Language language);

    // The bus name this icon registered with the watcher.
    const std::string& service_name() const;

    struct Impl;

private:
    explicit SniTray(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace fernlark

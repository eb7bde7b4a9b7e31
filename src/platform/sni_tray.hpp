#pragma once
// The notification-area icon: a StatusNotifierItem with a com.canonical.dbusmenu
// menu ("Show Fernlark", "Start"/"Pause", a separator, "Quit Fernlark") on the
// session bus. Its D-Bus handlers run on a thread of their own, "fernlark-tray";
// they never touch the application but put a TrayAction on the channel and call
// `wake`, which must be safe to call from any thread (the app posts an event to
// its loop). A left click shows the window, a middle click starts or pauses.
//
// The icon registers with every StatusNotifierWatcher that appears, also one
// that starts after the program or restarts; shown() says whether one has
// taken it. When the session bus goes away the program runs on without the
// icon (one line on stderr) and it comes back with the bus.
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
    // Nothing when there is no session bus: then there is no tray. Never waits
    // more than a few tens of milliseconds.
    static std::unique_ptr<SniTray> create(Language language, Sender<TrayAction> actions, std::function<void()> wake);
    ~SniTray();
    SniTray(const SniTray&) = delete;
    SniTray& operator=(const SniTray&) = delete;

    // From the GUI thread. Both do nothing when the text is unchanged and never
    // wait on the bus; a failure to tell the host is ignored.
    void set_tooltip(const std::string& text);
    // "Pause" ("Pauzeer") while the timer runs, otherwise "Start".
    void set_start_pause_label(bool running, Language language);

    // The bus name this icon registers with the watcher.
    const std::string& service_name() const;

    // From any thread: a watcher accepted the icon, so a panel shows it and
    // the window may hide to it. `wake` is called whenever this changes.
    bool shown() const;

    struct Impl;

private:
    explicit SniTray(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace fernlark

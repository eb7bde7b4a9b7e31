#pragma once
// The running copy on the session bus: org.freedesktop.Application (Activate,
// ActivateAction, Open) and the timer's state for panels as read-only
// properties of org.fernlark.Fernlark.Timer, with PropertiesChanged, at
// /org/fernlark/Fernlark. Like the tray, the handlers run on a thread of their
// own and never touch the application: they queue an AppRequest and call
// `wake`. No exception leaves that thread; when the bus goes away the copy
// runs on without it and takes its names again once a bus is back.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/channel.hpp"
#include "common/instant.hpp"
#include "model/timer_state.hpp"
#include "platform/app_id.hpp"

namespace fernlark {

inline constexpr const char* kApplicationPath = "/org/fernlark/Fernlark";
inline constexpr const char* kApplicationInterface = "org.freedesktop.Application";
inline constexpr const char* kTimerInterface = "org.fernlark.Fernlark.Timer";

// What the bus asks the window to do; each is carried out as the matching
// button or tray item.
enum class AppRequest { Show, StartPause, Skip, Reset, Quit };

// The names of ActivateAction: "start-pause", "skip", "reset", "show", "quit".
std::optional<AppRequest> app_request_from_action(std::string_view action);
std::string_view action_name(AppRequest request);

// The bus name of the copy that runs on `data_directory`: the application ID
// with ".Dir_" and 16 hex digits of a hash of the directory's canonical path,
// so that copies on different directories never meet and a client computes
// the same name. (The copy on the default directory also owns the plain
// application ID, for desktop activation.)
std::string directory_bus_name(const std::filesystem::path& data_directory);

class AppBus {
public:
    // Connects to the session bus and owns `names` (the directory's name
    // first; a later name that is taken is skipped). Nothing when there is no
    // session bus or the first name cannot be owned.
    static std::unique_ptr<AppBus> start(const std::vector<std::string>& names, const std::string& data_directory,
                                         Sender<AppRequest> requests, std::function<void()> wake);
    ~AppBus();
    AppBus(const AppBus&) = delete;
    AppBus& operator=(const AppBus&) = delete;

    // From the GUI thread, every frame: returns at once when nothing changed;
    // otherwise updates the properties and signals the change. Never waits on
    // the bus. `remaining_seconds` as the window shows them (whole seconds).
    void publish(const std::string& status_line, const TimerState& state, std::uint64_t remaining_seconds);

    struct Impl;

private:
    explicit AppBus(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace fernlark

#include "platform/app_bus.hpp"

#include <cstdio>
#include <exception>
#include <map>
#include <mutex>
#include <utility>

#include <sdbus-c++/sdbus-c++.h>

#include "platform/bus_handler.hpp"
#include "platform/bus_loop.hpp"
#include "store/formats.hpp"

namespace fernlark {
namespace {

using PlatformData = std::map<std::string, sdbus::Variant>;

constexpr struct {
    const char* name;
    AppRequest request;
} kActions[] = {
    {"start-pause", AppRequest::StartPause}, {"skip", AppRequest::Skip}, {"reset", AppRequest::Reset},
    {"show", AppRequest::Show},              {"quit", AppRequest::Quit},
};

const char* state_name(const TimerState& state) {
    if (is_running(state)) return "running";
    if (is_paused(state)) return "paused";
    return "idle";
}

// What the properties show; a copy lives on each side of the mutex.
struct Published {
    bool ready = false;  // false until the window's first frame published the timer
    std::string status_line = "Fernlark";
    Phase phase = Phase::Focus;
    const char* state = "idle";
    std::uint32_t cycle = 1;
    std::uint64_t remaining_seconds = 0;
    std::optional<Instant> end;
};

}  // namespace

std::optional<AppRequest> app_request_from_action(std::string_view action) {
    for (const auto& a : kActions) {
        if (action == a.name) return a.request;
    }
    return std::nullopt;
}

std::string_view action_name(AppRequest request) {
    for (const auto& a : kActions) {
        if (a.request == request) return a.name;
    }
    return {};
}

std::string directory_bus_name(const std::filesystem::path& data_directory) {
    std::error_code ec;
    std::filesystem::path canonical = std::filesystem::weakly_canonical(
        data_directory.empty() ? std::filesystem::path(".") : data_directory, ec);
    if (ec) canonical = std::filesystem::absolute(data_directory, ec).lexically_normal();
    // "/a/b/" and "/a/b" are one directory.
    if (!canonical.has_filename() && canonical.has_relative_path()) canonical = canonical.parent_path();
    // FNV-1a: the same on every build and in every process.
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : canonical.native()) h = (h ^ c) * 1099511628211ull;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return std::string(kApplicationId) + ".Dir_" + hex;
}

struct AppBus::Impl {
    std::vector<std::string> names;
    Sender<AppRequest> requests;
    std::function<void()> wake;
    std::string data_directory;

    Published gui_copy;  // the GUI thread's, compared every frame
    mutable std::mutex mutex;
    Published shared;  // read by the getters on the bus thread

    // The object on the current connection; replaced after a reconnect.
    std::mutex objects_mutex;
    std::unique_ptr<sdbus::IObject> object;
    // Last, so it ends (and detaches) before anything above goes.
    std::unique_ptr<BusLoop> loop;

    void queue(AppRequest request) {
        requests.send(request);
        if (wake) wake();
    }

    // Until the first frame there is nothing true to show: a client then
    // reads the stored files instead.
    template <typename F>
    auto read(F field) const {
        std::lock_guard lock(mutex);
        if (!shared.ready) throw sdbus::Error("org.freedesktop.DBus.Error.Failed", "the window is still starting");
        return field(shared);
    }

    std::unique_ptr<sdbus::IObject> export_object(sdbus::IConnection& connection);

    // On every fresh connection: the object first, then the names that make it
    // reachable. The directory's name is required; a later one that another
    // copy owns (with another idea of the default directory) is skipped.
    void attach(sdbus::IConnection& connection) {
        auto fresh = export_object(connection);
        connection.requestName(names.front());
        for (std::size_t i = 1; i < names.size(); ++i) {
            try {
                connection.requestName(names[i]);
            } catch (const sdbus::Error&) {
            }
        }
        std::lock_guard lock(objects_mutex);
        object = std::move(fresh);
    }

    void detach() {
        std::lock_guard lock(objects_mutex);
        object.reset();
    }
};

std::unique_ptr<sdbus::IObject> AppBus::Impl::export_object(sdbus::IConnection& connection) {
    auto created = sdbus::createObject(connection, kApplicationPath);
    auto& o = *created;
    o.registerMethod("Activate").onInterface(kApplicationInterface).withInputParamNames("platform_data").implementedAs([this](const PlatformData&) {
        guarded([&] { queue(AppRequest::Show); });
    });
    o.registerMethod("ActivateAction")
        .onInterface(kApplicationInterface)
        .withInputParamNames("action_name", "parameter", "platform_data")
        .implementedAs([this](const std::string& action, const std::vector<sdbus::Variant>& parameter, const PlatformData&) {
            guarded([&] {
                const auto request = app_request_from_action(action);
                if (!request) throw sdbus::Error("org.freedesktop.DBus.Error.InvalidArgs", "no such action");
                if (!parameter.empty()) throw sdbus::Error("org.freedesktop.DBus.Error.InvalidArgs", "the action takes no parameter");
                queue(*request);
            });
        });
    // The program opens no documents: a request to open something brings its window to the front.
    o.registerMethod("Open").onInterface(kApplicationInterface).withInputParamNames("uris", "platform_data").implementedAs(
        [this](const std::vector<std::string>&, const PlatformData&) { guarded([&] { queue(AppRequest::Show); }); });

    auto property = [&](const char* name, auto getter) {
        o.registerProperty(name).onInterface(kTimerInterface).withGetter([this, getter] { return guarded([&] { return read(getter); }); });
    };
    property("StatusLine", [](const Published& p) { return p.status_line; });
    property("Phase", [](const Published& p) { return std::string(phase_name(p.phase)); });
    property("State", [](const Published& p) { return std::string(p.state); });
    property("Cycle", [](const Published& p) { return p.cycle; });
    property("RemainingSeconds", [](const Published& p) { return p.remaining_seconds; });
    property("End", [](const Published& p) { return p.end ? format_instant(*p.end) : std::string(); });
    o.registerProperty("DataDirectory").onInterface(kTimerInterface).withGetter([this] { return data_directory; }).withUpdateBehavior(sdbus::Flags::CONST_PROPERTY_VALUE);
    o.finishRegistration();
    return created;
}

std::unique_ptr<AppBus> AppBus::start(const std::vector<std::string>& names, const std::string& data_directory,
                                      Sender<AppRequest> requests, std::function<void()> wake) {
    if (names.empty()) return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->names = names;
    impl->requests = std::move(requests);
    impl->wake = std::move(wake);
    impl->data_directory = data_directory;
    Impl* raw = impl.get();
    // Losing the bus is reported once by the tray's loop; this one only comes back.
    impl->loop = BusLoop::start("fernlark-bus", {.attach = [raw](sdbus::IConnection& connection) { raw->attach(connection); },
                                                 .detach = [raw] { raw->detach(); },
                                                 .lost = {}});
    if (!impl->loop) return nullptr;
    return std::unique_ptr<AppBus>(new AppBus(std::move(impl)));
}

AppBus::AppBus(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

AppBus::~AppBus() = default;

void AppBus::publish(const std::string& status_line, const TimerState& state, std::uint64_t remaining_seconds) {
    Impl& impl = *impl_;
    Published& p = impl.gui_copy;
    const char* run_state = state_name(state);
    std::optional<Instant> end;
    if (const auto* running = std::get_if<Running>(&state.status)) end = running->end;

    std::vector<std::string> changed;
    if (p.status_line != status_line) changed.emplace_back("StatusLine");
    if (p.phase != state.phase) changed.emplace_back("Phase");
    if (p.state != run_state) changed.emplace_back("State");
    if (p.cycle != state.cycle_index) changed.emplace_back("Cycle");
    if (p.remaining_seconds != remaining_seconds) changed.emplace_back("RemainingSeconds");
    if (p.end != end) changed.emplace_back("End");
    if (changed.empty() && p.ready) return;

    p.status_line = status_line;
    p.phase = state.phase;
    p.state = run_state;
    p.cycle = state.cycle_index;
    p.remaining_seconds = remaining_seconds;
    p.end = end;
    p.ready = true;
    {
        std::lock_guard lock(impl.mutex);
        impl.shared = p;
    }
    if (changed.empty()) return;
    try {
        std::lock_guard lock(impl.objects_mutex);
        if (impl.object) impl.object->emitPropertiesChangedSignal(kTimerInterface, changed);
    } catch (const std::exception&) {
        // Nobody to tell.
    }
}

}  // namespace fernlark

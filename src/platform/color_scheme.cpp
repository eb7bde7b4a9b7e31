#include "platform/color_scheme.hpp"

#include <chrono>
#include <exception>
#include <string>
#include <utility>

#include <sdbus-c++/sdbus-c++.h>

namespace fernlark {

namespace {

constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kSettingsInterface = "org.freedesktop.portal.Settings";
constexpr const char* kNamespace = "org.freedesktop.appearance";
constexpr const char* kKey = "color-scheme";

// The first read happens on the GUI thread at start-up.
constexpr auto kNameCheckTimeout = std::chrono::milliseconds(50);
constexpr auto kReadTimeout = std::chrono::milliseconds(200);

// What the atomic holds.
constexpr int kNoAnswer = -1;
constexpr int kLight = 0;
constexpr int kDark = 1;

int state_of(std::optional<bool> dark) { return dark ? (*dark ? kDark : kLight) : kNoAnswer; }

// Some portals wrap the value in one variant, others in two: peel them all.
std::optional<bool> dark_from_variant(sdbus::Variant value) {
    while (value.containsValueOfType<sdbus::Variant>()) value = value.get<sdbus::Variant>();
    if (value.containsValueOfType<std::uint32_t>()) return dark_from_color_scheme(value.get<std::uint32_t>());
    if (value.containsValueOfType<std::int32_t>()) {
        const auto v = value.get<std::int32_t>();
        if (v >= 0) return dark_from_color_scheme(static_cast<std::uint32_t>(v));
    }
    return std::nullopt;
}

}  // namespace

std::optional<bool> dark_from_color_scheme(std::uint32_t value) {
    switch (value) {
        case 0: return false;
        case 1: return true;
        case 2: return false;
        default: return std::nullopt;
    }
}

struct ColorScheme::Impl {
    std::function<void()> wake;
    std::atomic<int> state{kNoAnswer};

    // Declared before the proxy and the matches so it outlives them.
    std::unique_ptr<sdbus::IConnection> connection;
    std::unique_ptr<sdbus::IProxy> portal;
    std::unique_ptr<sdbus::Slot> changed_match;
    std::unique_ptr<sdbus::Slot> owner_match;

    ~Impl() {
        if (connection) connection->leaveEventLoop();
        owner_match.reset();
        changed_match.reset();
        portal.reset();
    }

    // From the D-Bus thread.
    void update(std::optional<bool> dark) {
        const int next = state_of(dark);
        if (state.exchange(next) != next && wake) wake();
    }

    // Asks again without waiting: for a portal that appears after start-up.
    void read_async() {
        portal->callMethodAsync("Read")
            .onInterface(kSettingsInterface)
            .withTimeout(kReadTimeout)
            .withArguments(std::string(kNamespace), std::string(kKey))
            .uponReplyInvoke([this](const sdbus::Error* error, sdbus::Variant value) {
                try {
                    if (!error) update(dark_from_variant(std::move(value)));
                } catch (...) {
                }
            });
    }
};

std::unique_ptr<ColorScheme> ColorScheme::create(std::function<void()> wake) {
    auto impl = std::make_unique<Impl>();
    impl->wake = std::move(wake);
    try {
        impl->connection = sdbus::createSessionBusConnection();
        impl->connection->setMethodCallTimeout(kReadTimeout);
        impl->portal = sdbus::createProxy(*impl->connection, kPortalName, kPortalPath);
        impl->portal->finishRegistration();
        Impl* raw = impl.get();
        // Subscribe before the first read so no change slips between the two.
        impl->changed_match = std::make_unique<sdbus::Slot>(impl->connection->addMatch(
            std::string("type='signal',interface='") + kSettingsInterface + "',member='SettingChanged',path='" + kPortalPath +
                "',arg0='" + kNamespace + "',arg1='" + kKey + "'",
            [raw](sdbus::Message& message) {
                try {
                    std::string name_space, key;
                    sdbus::Variant value;
                    message >> name_space >> key >> value;
                    raw->update(dark_from_variant(std::move(value)));
                } catch (...) {
                }
            }));
        impl->owner_match = std::make_unique<sdbus::Slot>(impl->connection->addMatch(
            std::string("type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',member='NameOwnerChanged',arg0='") +
                kPortalName + "'",
            [raw](sdbus::Message& message) {
                try {
                    std::string name, old_owner, new_owner;
                    message >> name >> old_owner >> new_owner;
                    if (!new_owner.empty()) raw->read_async();
                } catch (...) {
                }
            }));

        // The bus would not start a missing portal for us in time anyway: ask
        // only a running one.
        auto bus = sdbus::createProxy(*impl->connection, "org.freedesktop.DBus", "/org/freedesktop/DBus");
        bool running = false;
        bus->callMethod("NameHasOwner").onInterface("org.freedesktop.DBus").withTimeout(kNameCheckTimeout).withArguments(std::string(kPortalName)).storeResultsTo(running);
        if (running) {
            try {
                sdbus::Variant value;
                impl->portal->callMethod("Read")
                    .onInterface(kSettingsInterface)
                    .withTimeout(kReadTimeout)
                    .withArguments(std::string(kNamespace), std::string(kKey))
                    .storeResultsTo(value);
                impl->state = state_of(dark_from_variant(std::move(value)));
            } catch (const sdbus::Error&) {
                // No such setting, or no answer in time: no answer.
            }
        }
        impl->connection->enterEventLoopAsync();
    } catch (const std::exception&) {
        // No session bus: no answer, now or later.
        impl->changed_match.reset();
        impl->owner_match.reset();
        impl->portal.reset();
        impl->connection.reset();
    }
    return std::unique_ptr<ColorScheme>(new ColorScheme(std::move(impl)));
}

ColorScheme::ColorScheme(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

ColorScheme::~ColorScheme() = default;

std::optional<bool> ColorScheme::system_dark() const {
    switch (impl_->state.load()) {
        case kDark: return true;
        case kLight: return false;
        default: return std::nullopt;
    }
}

}  // namespace fernlark

#include "platform/color_scheme.hpp"

#include <chrono>
#include <exception>
#include <string>
#include <utility>

#include <sdbus-c++/sdbus-c++.h>

#include "platform/bus_loop.hpp"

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
    bool attached_before = false;

    // Made and dropped on the bus thread (and by create/the destructor while
    // it does not run).
    std::unique_ptr<sdbus::IProxy> portal;
    std::unique_ptr<sdbus::Slot> changed_match;
    std::unique_ptr<sdbus::Slot> owner_match;

    // Last, so it stops first: its thread uses everything above.
    std::unique_ptr<BusLoop> loop;

    ~Impl() { loop.reset(); }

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

    void attach(sdbus::IConnection& connection);
    void detach() {
        owner_match.reset();
        changed_match.reset();
        portal.reset();
    }
};

void ColorScheme::Impl::attach(sdbus::IConnection& connection) {
    connection.setMethodCallTimeout(kReadTimeout);
    portal = sdbus::createProxy(connection, kPortalName, kPortalPath);
    portal->finishRegistration();
    // Subscribe before the first read so no change slips between the two.
    changed_match = std::make_unique<sdbus::Slot>(connection.addMatch(
        std::string("type='signal',interface='") + kSettingsInterface + "',member='SettingChanged',path='" + kPortalPath +
            "',arg0='" + kNamespace + "',arg1='" + kKey + "'",
        [this](sdbus::Message& message) {
            try {
                std::string name_space, key;
                sdbus::Variant value;
                message >> name_space >> key >> value;
                update(dark_from_variant(std::move(value)));
            } catch (...) {
            }
        }));
    owner_match = std::make_unique<sdbus::Slot>(connection.addMatch(
        std::string("type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',member='NameOwnerChanged',arg0='") +
            kPortalName + "'",
        [this](sdbus::Message& message) {
            try {
                std::string name, old_owner, new_owner;
                message >> name >> old_owner >> new_owner;
                if (!new_owner.empty()) read_async();
            } catch (...) {
            }
        }));

    // The bus would not start a missing portal for us in time anyway: ask
    // only a running one.
    auto bus = sdbus::createProxy(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus");
    bool running = false;
    bus->callMethod("NameHasOwner").onInterface("org.freedesktop.DBus").withTimeout(kNameCheckTimeout).withArguments(std::string(kPortalName)).storeResultsTo(running);
    std::optional<bool> dark;
    if (running) {
        try {
            sdbus::Variant value;
            portal->callMethod("Read")
                .onInterface(kSettingsInterface)
                .withTimeout(kReadTimeout)
                .withArguments(std::string(kNamespace), std::string(kKey))
                .storeResultsTo(value);
            dark = dark_from_variant(std::move(value));
        } catch (const sdbus::Error&) {
            // No such setting, or no answer in time: no answer.
        }
    }
    // At start the caller reads the answer itself; after a reconnect the
    // program learns of a change like any other.
    if (attached_before) {
        if (running) update(dark);
    } else {
        state = state_of(dark);
    }
    attached_before = true;
}

std::unique_ptr<ColorScheme> ColorScheme::create(std::function<void()> wake) {
    auto impl = std::make_unique<Impl>();
    impl->wake = std::move(wake);
    Impl* raw = impl.get();
    // No session bus: no answer, now or later. A bus that goes away leaves the
    // last answer in place until it returns.
    impl->loop = BusLoop::start("fernlark-theme", {.attach = [raw](sdbus::IConnection& connection) { raw->attach(connection); },
                                                   .detach = [raw] { raw->detach(); },
                                                   .lost = {}});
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

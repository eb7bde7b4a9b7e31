/*
 * Talks to a running copy over the D-Bus session bus with blocking calls. connect() makes the one
 * connection, and each method builds a short-lived proxy on it, so no state is kept between calls.
 * Exceptions from sdbus-c++ are caught in each method and turned into error text, false or
 * nullopt.
 */
#include "control/bus_client.hpp"

#include <map>
#include <vector>

#include <sdbus-c++/sdbus-c++.h>

#include "platform/environment.hpp"
#include "store/formats.hpp"
#include "store/rfc3339.hpp"

namespace fernlark {
namespace {

// A copy that does not answer within this is as good as gone.
constexpr auto kCallTimeout = std::chrono::seconds(2);

using PlatformData = std::map<std::string, sdbus::Variant>;

PlatformData platform_data() {
    PlatformData data;
    // Unset and empty variables are left out of the map, so the receiver sees only keys that carry
    // a value.
    if (auto id = env_text("DESKTOP_STARTUP_ID"); id && !id->empty()) data["desktop-startup-id"] = sdbus::Variant(*id);
    if (auto token = env_text("XDG_ACTIVATION_TOKEN"); token && !token->empty()) data["activation-token"] = sdbus::Variant(*token);
    return data;
}

}  // namespace

std::unique_ptr<BusClient> BusClient::connect(std::string& error) {
    try {
        auto connection = sdbus::createSessionBusConnection();
        // Set on the connection, so it bounds the calls of the proxies made from it; without it a
        // hung copy would block the caller for the library's longer default.
        connection->setMethodCallTimeout(kCallTimeout);
        // The constructor is private, which rules out std::make_unique.
        return std::unique_ptr<BusClient>(new BusClient(std::move(connection)));
    } catch (const std::exception& e) {
        error = e.what();
        return nullptr;
    }
}

BusClient::BusClient(std::unique_ptr<sdbus::IConnection> connection) : connection_(std::move(connection)) {}

// Defined here because the header only forward-declares IConnection, and deleting it needs the
// complete type.
BusClient::~BusClient() = default;

bool BusClient::has_owner(const std::string& name) {
    try {
        // The question goes to the bus daemon, not to the named service, so D-Bus activation is
        // not triggered.
        auto bus = sdbus::createProxy(*connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus");
        bool owned = false;
        bus->callMethod("NameHasOwner").onInterface("org.freedesktop.DBus").withArguments(name).storeResultsTo(owned);
        return owned;
    } catch (const std::exception&) {
        // A failed query counts as no owner, so false does not prove that the name is free.
        return false;
    }
}

std::optional<std::string> BusClient::activate(const std::string& name) {
    try {
        auto proxy = sdbus::createProxy(*connection_, name, kApplicationPath);
        proxy->callMethod("Activate").onInterface(kApplicationInterface).withArguments(platform_data());
        return std::nullopt;
    } catch (const std::exception& e) {
        return std::string(e.what());
    }
}

std::optional<std::string> BusClient::activate_action(const std::string& name, AppRequest request) {
    try {
        auto proxy = sdbus::createProxy(*connection_, name, kApplicationPath);
        // The arguments are the action's name, its parameters and the platform data; the parameter
        // list is empty but must be sent, as it is part of the method's signature.
        proxy->callMethod("ActivateAction")
            .onInterface(kApplicationInterface)
            .withArguments(std::string(action_name(request)), std::vector<sdbus::Variant>(), platform_data());
        return std::nullopt;
    } catch (const std::exception& e) {
        return std::string(e.what());
    }
}

std::optional<TimerReport> BusClient::read_report(const std::string& name) {
    try {
        auto proxy = sdbus::createProxy(*connection_, name, kApplicationPath);
        std::map<std::string, sdbus::Variant> props;
        // GetAll brings the properties in one reply instead of one call for each.
        proxy->callMethod("GetAll").onInterface("org.freedesktop.DBus.Properties").withArguments(std::string(kTimerInterface)).storeResultsTo(props);
        TimerReport report;
        // at() throws when a property is absent, and get() when its type differs. Either ends in
        // the handler below, so a partly filled report is never returned.
        report.status_line = props.at("StatusLine").get<std::string>();
        // Text other than "break" is read as Focus.
        report.phase = props.at("Phase").get<std::string>() == "break" ? Phase::Break : Phase::Focus;
        report.state = props.at("State").get<std::string>();
        report.cycle = props.at("Cycle").get<std::uint32_t>();
        report.remaining_seconds = props.at("RemainingSeconds").get<std::uint64_t>();
        const std::string end = props.at("End").get<std::string>();
        // An empty End means there is no end time to parse, and report.end keeps its initial
        // value.
        if (!end.empty()) report.end = parse_instant(end);
        return report;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace fernlark

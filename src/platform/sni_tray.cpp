#include "platform/sni_tray.hpp"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include <sdbus-c++/sdbus-c++.h>

#include "platform/app_id.hpp"
#include "platform/bus_handler.hpp"
#include "platform/bus_loop.hpp"
#include "platform/icons.hpp"
#include "text/texts.hpp"

namespace fernlark {

namespace {

constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
constexpr const char* kItemPath = "/StatusNotifierItem";
constexpr const char* kMenuInterface = "com.canonical.dbusmenu";
constexpr const char* kMenuPath = "/MenuBar";
constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";

// Calls made while the tray is set up (on the GUI thread at start) give up after this.
constexpr auto kStartupCallTimeout = std::chrono::milliseconds(50);
// The watcher answers our registration on the D-Bus thread; nobody waits for it.
constexpr auto kRegisterTimeout = std::chrono::seconds(5);

// Menu item identifiers; 0 is the menu itself.
constexpr std::int32_t kRootId = 0;
constexpr std::int32_t kShowId = 1;
constexpr std::int32_t kStartPauseId = 2;
constexpr std::int32_t kSeparatorId = 3;
constexpr std::int32_t kQuitId = 4;
constexpr std::int32_t kItemIds[] = {kShowId, kStartPauseId, kSeparatorId, kQuitId};

using Properties = std::map<std::string, sdbus::Variant>;
using LayoutNode = sdbus::Struct<std::int32_t, Properties, std::vector<sdbus::Variant>>;
using Pixmap = sdbus::Struct<std::int32_t, std::int32_t, std::vector<std::uint8_t>>;
using ToolTip = sdbus::Struct<std::string, std::vector<Pixmap>, std::string, std::string>;

sdbus::Error unknown_item() { return sdbus::Error("org.freedesktop.DBus.Error.InvalidArgs", "no such menu item"); }

// The icon in ARGB32, network byte order, as StatusNotifierItem hosts
// expect, in each size a panel may want.
std::vector<Pixmap> icon_pixmaps() {
    std::vector<Pixmap> pixmaps;
    for (int size : kTrayPixmapSizes) {
        const IconImage icon = icon_of_size(size);
        std::vector<std::uint8_t> argb(icon.rgba.size());
        for (size_t i = 0; i + 3 < icon.rgba.size(); i += 4) {
            argb[i] = icon.rgba[i + 3];
            argb[i + 1] = icon.rgba[i];
            argb[i + 2] = icon.rgba[i + 1];
            argb[i + 3] = icon.rgba[i + 2];
        }
        pixmaps.emplace_back(icon.width, icon.height, std::move(argb));
    }
    return pixmaps;
}

void write_line(const std::string& line) {
    const std::string text = line + "\n";  // one write, so threads do not interleave
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

// False also when the bus does not answer in time.
bool name_has_owner(sdbus::IConnection& connection, const std::string& name) {
    try {
        auto bus = sdbus::createProxy(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus");
        bool owned = false;
        bus->callMethod("NameHasOwner")
            .onInterface("org.freedesktop.DBus")
            .withTimeout(kStartupCallTimeout)
            .withArguments(name)
            .storeResultsTo(owned);
        return owned;
    } catch (const sdbus::Error&) {
        return false;
    }
}

}  // namespace

struct SniTray::Impl {
    Sender<TrayAction> actions;
    std::function<void()> wake;
    std::string service_name;
    std::string show_label;
    std::string quit_label;

    // Read by the getters on the D-Bus thread, written by the GUI thread.
    mutable std::mutex mutex;
    std::string tooltip = texts::kAppName;
    std::string start_pause_label;
    std::uint32_t revision = 1;

    const std::vector<Pixmap> pixmaps = icon_pixmaps();
    // The themed icon when the program is installed: sharp at any panel size.
    std::string icon_name;
    std::string icon_theme_path;

    // A watcher accepted the current registration: a panel shows the icon.
    std::atomic<bool> shown{false};

    // The objects on the current connection. The bus thread makes and drops
    // them (at a reconnect); the GUI thread emits their signals.
    std::mutex objects_mutex;
    std::unique_ptr<sdbus::IObject> item;
    std::unique_ptr<sdbus::IObject> menu;
    std::unique_ptr<sdbus::IProxy> watcher;
    std::unique_ptr<sdbus::Slot> watcher_match;

    // Last, so it stops first: the loop's thread uses everything above.
    std::unique_ptr<BusLoop> loop;

    ~Impl() { loop.reset(); }

    void act(TrayAction action) {
        actions.send(action);
        if (wake) wake();
    }

    // ---- menu contents ---------------------------------------------------------

    Properties item_properties(std::int32_t id) const {
        switch (id) {
            case kRootId: return {{"children-display", sdbus::Variant(std::string("submenu"))}};
            case kShowId: return {{"label", sdbus::Variant(show_label)}, {"enabled", sdbus::Variant(true)}, {"visible", sdbus::Variant(true)}};
            case kStartPauseId: {
                std::lock_guard lock(mutex);
                return {{"label", sdbus::Variant(start_pause_label)}, {"enabled", sdbus::Variant(true)}, {"visible", sdbus::Variant(true)}};
            }
            case kSeparatorId: return {{"type", sdbus::Variant(std::string("separator"))}, {"visible", sdbus::Variant(true)}};
            case kQuitId: return {{"label", sdbus::Variant(quit_label)}, {"enabled", sdbus::Variant(true)}, {"visible", sdbus::Variant(true)}};
            default: throw unknown_item();
        }
    }

    // `names` empty means every property.
    Properties filtered_properties(std::int32_t id, const std::vector<std::string>& names) const {
        Properties all = item_properties(id);
        if (names.empty()) return all;
        Properties some;
        for (const auto& name : names) {
            if (auto it = all.find(name); it != all.end()) some.insert(*it);
        }
        return some;
    }

    LayoutNode layout(std::int32_t id, std::int32_t depth, const std::vector<std::string>& names) const {
        std::vector<sdbus::Variant> children;
        if (id == kRootId && depth != 0) {
            for (std::int32_t child : kItemIds) children.emplace_back(layout(child, depth - 1, names));
        }
        return LayoutNode(id, filtered_properties(id, names), std::move(children));
    }

    static bool known_item(std::int32_t id) { return id >= kRootId && id <= kQuitId; }

    // The host reports a click on an item; anything else (hovered, opened, closed) is ignored.
    void menu_event(std::int32_t id, const std::string& event) {
        if (event != "clicked") return;
        switch (id) {
            case kShowId: act(TrayAction::Show); break;
            case kStartPauseId: act(TrayAction::StartPause); break;
            case kQuitId: act(TrayAction::Quit); break;
            default: break;
        }
    }

    void set_shown(bool value) {
        if (shown.exchange(value) != value && wake) wake();
    }

    // On the bus thread, or on the GUI thread before the loop runs.
    void register_with_watcher(sdbus::IProxy& proxy) {
        proxy.callMethodAsync("RegisterStatusNotifierItem")
            .onInterface(kWatcherName)
            .withTimeout(kRegisterTimeout)
            .withArguments(service_name)
            .uponReplyInvoke([this](const sdbus::Error* error) {
                // A watcher that refuses us leaves the icon unseen; nothing to do about it.
                set_shown(error == nullptr);
            });
    }

    void attach(sdbus::IConnection& connection);
    void detach();
    std::unique_ptr<sdbus::IObject> export_item(sdbus::IConnection& connection);
    std::unique_ptr<sdbus::IObject> export_menu(sdbus::IConnection& connection);
};

// Everything on a fresh connection: the bus name, both objects, the watch on
// the watcher's name, and the registration if a watcher runs already.
void SniTray::Impl::attach(sdbus::IConnection& connection) {
    connection.setMethodCallTimeout(kStartupCallTimeout);
    connection.requestName(service_name);
    auto new_item = export_item(connection);
    auto new_menu = export_menu(connection);
    auto new_watcher = sdbus::createProxy(connection, kWatcherName, kWatcherPath);
    new_watcher->finishRegistration();
    sdbus::IProxy* proxy = new_watcher.get();
    // A watcher that appears later (a panel started after us) or restarts
    // forgets us, or never knew us: register again.
    auto match = std::make_unique<sdbus::Slot>(connection.addMatch(
        std::string("type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',member='NameOwnerChanged',arg0='") +
            kWatcherName + "'",
        [this, proxy](sdbus::Message& message) {
            try {
                std::string name, old_owner, new_owner;
                message >> name >> old_owner >> new_owner;
                set_shown(false);
                if (!new_owner.empty()) register_with_watcher(*proxy);
            } catch (...) {
            }
        }));
    {
        std::lock_guard lock(objects_mutex);
        item = std::move(new_item);
        menu = std::move(new_menu);
        watcher = std::move(new_watcher);
        watcher_match = std::move(match);
    }
    // The bus does not start a watcher for us: ask only a running one.
    if (name_has_owner(connection, kWatcherName)) register_with_watcher(*proxy);
}

void SniTray::Impl::detach() {
    std::lock_guard lock(objects_mutex);
    watcher_match.reset();
    watcher.reset();
    menu.reset();
    item.reset();
}

std::unique_ptr<sdbus::IObject> SniTray::Impl::export_item(sdbus::IConnection& connection) {
    auto object = sdbus::createObject(connection, kItemPath);
    auto& o = *object;
    auto constant = [&](const char* name, auto value) {
        o.registerProperty(name).onInterface(kItemInterface).withGetter([value] { return value; });
    };
    constant("Category", std::string("ApplicationStatus"));
    constant("Id", std::string(texts::kAppName));
    constant("Title", std::string(texts::kAppName));
    constant("Status", std::string("Active"));
    constant("WindowId", std::int32_t{0});
    constant("IconThemePath", icon_theme_path);
    constant("IconName", icon_name);
    constant("OverlayIconName", std::string());
    constant("AttentionIconName", std::string());
    constant("AttentionMovieName", std::string());
    constant("OverlayIconPixmap", std::vector<Pixmap>());
    constant("AttentionIconPixmap", std::vector<Pixmap>());
    constant("ItemIsMenu", false);
    constant("Menu", sdbus::ObjectPath(kMenuPath));
    o.registerProperty("IconPixmap").onInterface(kItemInterface).withGetter([this] { return pixmaps; });
    o.registerProperty("ToolTip").onInterface(kItemInterface).withGetter([this] {
        return guarded([&] {
            std::lock_guard lock(mutex);
            return ToolTip(std::string(), std::vector<Pixmap>(), tooltip, std::string());
        });
    });

    o.registerMethod("Activate").onInterface(kItemInterface).withInputParamNames("x", "y").implementedAs([this](std::int32_t, std::int32_t) {
        guarded([&] { act(TrayAction::Show); });
    });
    // A middle click starts or pauses the timer, like the menu's item.
    o.registerMethod("SecondaryActivate").onInterface(kItemInterface).withInputParamNames("x", "y").implementedAs([this](std::int32_t, std::int32_t) {
        guarded([&] { act(TrayAction::StartPause); });
    });
    // The host opens the menu itself; scrolling means nothing here.
    o.registerMethod("ContextMenu").onInterface(kItemInterface).withInputParamNames("x", "y").implementedAs([](std::int32_t, std::int32_t) {});
    o.registerMethod("Scroll").onInterface(kItemInterface).withInputParamNames("delta", "orientation").implementedAs([](std::int32_t, const std::string&) {});

    o.registerSignal("NewTitle").onInterface(kItemInterface);
    o.registerSignal("NewIcon").onInterface(kItemInterface);
    o.registerSignal("NewAttentionIcon").onInterface(kItemInterface);
    o.registerSignal("NewOverlayIcon").onInterface(kItemInterface);
    o.registerSignal("NewToolTip").onInterface(kItemInterface);
    o.registerSignal("NewStatus").onInterface(kItemInterface).withParameters<std::string>("status");
    o.finishRegistration();
    return object;
}

std::unique_ptr<sdbus::IObject> SniTray::Impl::export_menu(sdbus::IConnection& connection) {
    auto object = sdbus::createObject(connection, kMenuPath);
    auto& o = *object;
    o.registerProperty("Version").onInterface(kMenuInterface).withGetter([] { return std::uint32_t{3}; });
    o.registerProperty("TextDirection").onInterface(kMenuInterface).withGetter([] { return std::string("ltr"); });
    o.registerProperty("Status").onInterface(kMenuInterface).withGetter([] { return std::string("normal"); });
    o.registerProperty("IconThemePath").onInterface(kMenuInterface).withGetter([] { return std::vector<std::string>(); });

    o.registerMethod("GetLayout")
        .onInterface(kMenuInterface)
        .withInputParamNames("parentId", "recursionDepth", "propertyNames")
        .withOutputParamNames("revision", "layout")
        .implementedAs([this](std::int32_t parent, std::int32_t depth, const std::vector<std::string>& names) {
            return guarded([&] {
                if (!known_item(parent)) throw unknown_item();
                std::uint32_t current;
                {
                    std::lock_guard lock(mutex);
                    current = revision;
                }
                return std::make_tuple(current, layout(parent, depth, names));
            });
        });
    o.registerMethod("GetGroupProperties")
        .onInterface(kMenuInterface)
        .withInputParamNames("ids", "propertyNames")
        .withOutputParamNames("properties")
        .implementedAs([this](const std::vector<std::int32_t>& ids, const std::vector<std::string>& names) {
            return guarded([&] {
                std::vector<sdbus::Struct<std::int32_t, Properties>> result;
                auto add = [&](std::int32_t id) { result.emplace_back(id, filtered_properties(id, names)); };
                if (ids.empty()) {
                    add(kRootId);
                    for (std::int32_t id : kItemIds) add(id);
                }
                for (std::int32_t id : ids) {
                    if (known_item(id)) add(id);
                }
                return result;
            });
        });
    o.registerMethod("GetProperty")
        .onInterface(kMenuInterface)
        .withInputParamNames("id", "name")
        .withOutputParamNames("value")
        .implementedAs([this](std::int32_t id, const std::string& name) {
            return guarded([&] {
                Properties all = item_properties(id);
                auto it = all.find(name);
                if (it == all.end()) throw sdbus::Error("org.freedesktop.DBus.Error.InvalidArgs", "no such property");
                return it->second;
            });
        });
    o.registerMethod("Event")
        .onInterface(kMenuInterface)
        .withInputParamNames("id", "eventId", "data", "timestamp")
        .implementedAs([this](std::int32_t id, const std::string& event, const sdbus::Variant&, std::uint32_t) {
            guarded([&] {
                if (!known_item(id)) throw unknown_item();
                menu_event(id, event);
            });
        });
    o.registerMethod("EventGroup")
        .onInterface(kMenuInterface)
        .withInputParamNames("events")
        .withOutputParamNames("idErrors")
        .implementedAs([this](const std::vector<sdbus::Struct<std::int32_t, std::string, sdbus::Variant, std::uint32_t>>& events) {
            return guarded([&] {
                std::vector<std::int32_t> errors;
                for (const auto& e : events) {
                    const std::int32_t id = e.get<0>();
                    if (known_item(id)) {
                        menu_event(id, e.get<1>());
                    } else {
                        errors.push_back(id);
                    }
                }
                return errors;
            });
        });
    o.registerMethod("AboutToShow")
        .onInterface(kMenuInterface)
        .withInputParamNames("id")
        .withOutputParamNames("needUpdate")
        .implementedAs([](std::int32_t) { return false; });
    o.registerMethod("AboutToShowGroup")
        .onInterface(kMenuInterface)
        .withInputParamNames("ids")
        .withOutputParamNames("updatesNeeded", "idErrors")
        .implementedAs([](const std::vector<std::int32_t>& ids) {
            return guarded([&] {
                std::vector<std::int32_t> errors;
                for (std::int32_t id : ids) {
                    if (!known_item(id)) errors.push_back(id);
                }
                return std::make_tuple(std::vector<std::int32_t>(), errors);
            });
        });

    o.registerSignal("ItemsPropertiesUpdated")
        .onInterface(kMenuInterface)
        .withParameters<std::vector<sdbus::Struct<std::int32_t, Properties>>, std::vector<sdbus::Struct<std::int32_t, std::vector<std::string>>>>(
            "updatedProps", "removedProps");
    o.registerSignal("LayoutUpdated").onInterface(kMenuInterface).withParameters<std::uint32_t, std::int32_t>("revision", "parent");
    o.registerSignal("ItemActivationRequested").onInterface(kMenuInterface).withParameters<std::int32_t, std::uint32_t>("id", "timestamp");
    o.finishRegistration();
    return object;
}

std::unique_ptr<SniTray> SniTray::create(Language language, Sender<TrayAction> actions, std::function<void()> wake) {
    auto impl = std::make_unique<Impl>();
    impl->actions = std::move(actions);
    impl->wake = std::move(wake);
    impl->show_label = texts::kShowFernlark(language);
    impl->quit_label = texts::kQuitFernlark(language);
    impl->start_pause_label = texts::kStart(language);
    impl->service_name = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-1";
    if (const auto installed = find_installed_icon()) {
        impl->icon_name = kApplicationId;
        impl->icon_theme_path = installed->theme_path.string();
    }
    Impl* raw = impl.get();
    impl->loop = BusLoop::start(
        "fernlark-tray",
        {.attach = [raw](sdbus::IConnection& connection) { raw->attach(connection); },
         .detach = [raw] { raw->detach(); },
         .lost = [raw] { raw->set_shown(false); }},
        write_line);
    if (!impl->loop) return nullptr;
    return std::unique_ptr<SniTray>(new SniTray(std::move(impl)));
}

SniTray::SniTray(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

SniTray::~SniTray() = default;

const std::string& SniTray::service_name() const { return impl_->service_name; }

bool SniTray::shown() const { return impl_->shown.load(); }

void SniTray::set_tooltip(const std::string& text) {
    {
        std::lock_guard lock(impl_->mutex);
        if (impl_->tooltip == text) return;
        impl_->tooltip = text;
    }
    try {
        std::lock_guard lock(impl_->objects_mutex);
        if (impl_->item) impl_->item->emitSignal("NewToolTip").onInterface(kItemInterface);
    } catch (const std::exception&) {
    }
}

void SniTray::set_start_pause_label(bool running, Language language) {
    const std::string label = (running ? texts::kPause : texts::kStart)(language);
    std::uint32_t revision;
    {
        std::lock_guard lock(impl_->mutex);
        if (impl_->start_pause_label == label) return;
        impl_->start_pause_label = label;
        revision = ++impl_->revision;
    }
    try {
        std::lock_guard lock(impl_->objects_mutex);
        if (!impl_->menu) return;
        std::vector<sdbus::Struct<std::int32_t, Properties>> updated;
        updated.emplace_back(kStartPauseId, Properties{{"label", sdbus::Variant(label)}});
        impl_->menu->emitSignal("ItemsPropertiesUpdated")
            .onInterface(kMenuInterface)
            .withArguments(updated, std::vector<sdbus::Struct<std::int32_t, std::vector<std::string>>>());
        impl_->menu->emitSignal("LayoutUpdated").onInterface(kMenuInterface).withArguments(revision, kRootId);
    } catch (const std::exception&) {
    }
}

}  // namespace fernlark

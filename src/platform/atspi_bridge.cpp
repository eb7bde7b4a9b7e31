/*
 * Shows the window to screen readers over the AT-SPI accessibility bus. The GUI thread hands over
 * a snapshot of the window as a tree of nodes. A thread of its own compares it with the last one,
 * keeps one bus object per node and signals the differences. Readers' calls are answered on that
 * same thread from the current tree, so the tree needs no lock; only the hand-over slot has one.
 * Clicks, focus and slider changes go the other way, as requests in a channel that the GUI thread
 * empties after `wake`.
 */
#include "platform/atspi_bridge.hpp"

#include <imgui.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>

#include <sdbus-c++/sdbus-c++.h>

#include "common/channel.hpp"
#include "platform/atspi_events.hpp"

namespace fernlark {
namespace {

constexpr const char* kAccessible = "org.a11y.atspi.Accessible";
constexpr const char* kApplication = "org.a11y.atspi.Application";
constexpr const char* kComponent = "org.a11y.atspi.Component";
constexpr const char* kAction = "org.a11y.atspi.Action";
constexpr const char* kValue = "org.a11y.atspi.Value";
constexpr const char* kText = "org.a11y.atspi.Text";
constexpr const char* kSelection = "org.a11y.atspi.Selection";
constexpr const char* kCache = "org.a11y.atspi.Cache";
constexpr const char* kEventObject = "org.a11y.atspi.Event.Object";
constexpr const char* kEventFocus = "org.a11y.atspi.Event.Focus";
constexpr const char* kRegistry = "org.a11y.atspi.Registry";
constexpr const char* kRootPath = "/org/a11y/atspi/accessible/root";
// Node paths are this prefix and the decimal id, so no node can collide with the root object,
// whose path ends in "root".
constexpr const char* kObjectPrefix = "/org/a11y/atspi/accessible/";
constexpr const char* kCachePath = "/org/a11y/atspi/cache";
// Applies to each call on its own. The probe makes two of them, so bus services that do not answer
// can hold up the caller for about twice this time.
constexpr auto kProbeTimeout = std::chrono::milliseconds(200);
constexpr auto kEmbedTimeout = std::chrono::seconds(5);

using Ref = sdbus::Struct<std::string, sdbus::ObjectPath>;
using Properties = std::map<std::string, sdbus::Variant>;
using CacheItem = sdbus::Struct<Ref, Ref, Ref, std::int32_t, std::int32_t, std::vector<std::string>, std::string,
                                std::uint32_t, std::string, std::vector<std::uint32_t>>;

// AT-SPI role numbers and names.
struct RoleInfo {
    std::uint32_t number;
    const char* name;
};
constexpr RoleInfo kApplicationRole{75, "application"};

// Has no default case, so a compiler that checks enum switches can point out a role added without
// a number here. The return after the switch catches a value outside the enumerators.
RoleInfo role_info(AccessibleRole role) {
    switch (role) {
        case AccessibleRole::Frame: return {23, "frame"};
        case AccessibleRole::PageTabList: return {38, "page tab list"};
        case AccessibleRole::PageTab: return {37, "page tab"};
        case AccessibleRole::Panel: return {39, "panel"};
        case AccessibleRole::Label: return {29, "label"};
        case AccessibleRole::Entry: return {79, "entry"};
        case AccessibleRole::PushButton: return {43, "push button"};
        case AccessibleRole::ToggleButton: return {62, "toggle button"};
        case AccessibleRole::Slider: return {51, "slider"};
        case AccessibleRole::ComboBox: return {11, "combo box"};
        case AccessibleRole::Link: return {88, "link"};
        case AccessibleRole::List: return {31, "list"};
        case AccessibleRole::ListItem: return {32, "list item"};
    }
    return {0, "invalid"};
}

// Decides both whether a node lists the Action interface and whether its methods are registered.
// Both places in export_node must ask this same function, or a reader would be promised methods
// that the object does not have.
bool clickable(AccessibleRole role) {
    switch (role) {
        case AccessibleRole::PageTab:
        case AccessibleRole::PushButton:
        case AccessibleRole::ToggleButton:
        case AccessibleRole::ComboBox:
        case AccessibleRole::Link: return true;
        default: return false;
    }
}

// The counterpart for the Text interface. A role added here also needs its text supplied by
// text_of, which takes a label's name and the `text` field for other roles.
bool has_text(AccessibleRole role) {
    return role == AccessibleRole::Label || role == AccessibleRole::Entry || role == AccessibleRole::ComboBox;
}

// AT-SPI state numbers.
enum AtspiState : std::uint32_t {
    kActive = 1, kChecked = 4, kEditable = 7, kEnabled = 8, kFocusable = 11, kFocused = 12, kHorizontal = 14,
    kSelectable = 22, kSelected = 23, kSensitive = 24, kShowing = 25, kSingleLine = 26, kVisible = 30, kCheckable = 41,
};

// Packs the states into the two 32-bit words that GetState sends, lowest numbers first. A state
// number above 63 would need a third word.
std::vector<std::uint32_t> state_words(const AccessibleNode& node) {
    std::vector<std::uint32_t> words(2, 0);
    // The quotient picks the word and the remainder the bit: kCheckable is 41, so it is bit 9 of
    // word 1, while kVisible, 30, is bit 30 of word 0.
    auto set = [&](std::uint32_t state) { words[state / 32] |= 1u << (state % 32); };
    namespace s = accessible_state;
    set(kVisible);
    if (node.states & s::kShowing) set(kShowing);
    // One flag of the tree stands for two AT-SPI states here, and likewise for editable below: a
    // control is enabled and sensitive together, an entry editable and single-line together.
    if (node.states & s::kEnabled) set(kEnabled), set(kSensitive);
    if (node.states & s::kFocusable) set(kFocusable);
    if (node.states & s::kFocused) set(kFocused);
    if (node.states & s::kSelectable) set(kSelectable);
    if (node.states & s::kSelected) set(kSelected);
    if (node.states & s::kCheckable) set(kCheckable);
    if (node.states & s::kChecked) set(kChecked);
    if (node.states & s::kActive) set(kActive);
    if (node.states & s::kEditable) set(kEditable), set(kSingleLine);
    if (node.role == AccessibleRole::Slider) set(kHorizontal);
    return words;
}

std::string path_of(std::uint32_t id) { return kObjectPrefix + std::to_string(id); }

// Thrown from a handler, this reaches the caller as a D-Bus error reply. It covers a reader that
// still holds the path of a node which a newer tree no longer has.
sdbus::Error gone() { return sdbus::Error("org.freedesktop.DBus.Error.UnknownObject", "the object is no longer shown"); }

// Unicode characters of a UTF-8 text, and the byte offset of character `n`.
std::int32_t character_count(const std::string& text) {
    std::int32_t n = 0;
    // Bytes of the form 10xxxxxx continue a character and are not counted. "né" is three bytes, of
    // which the last is a continuation, so the count is 2.
    for (unsigned char c : text) n += (c & 0xC0) != 0x80;
    return n;
}
// Clamps instead of failing: zero or a negative number gives the start, a number past the last
// character gives the size. In "né", character 1 starts at byte 1, and character 2 does not exist,
// so the result is 3, the end of the text.
std::size_t byte_offset(const std::string& text, std::int32_t character) {
    if (character <= 0) return 0;
    std::int32_t n = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The counter advances only on a byte that starts a character, because && skips the right
        // side for continuation bytes. The offset returned therefore never splits a character.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && n++ == character) return i;
    }
    return text.size();
}

}  // namespace

// Finds the address to pass to AtspiBridge::start. The environment variable wins when it is set
// and not empty; otherwise the session bus is asked. Nothing is returned when there is no
// accessibility bus to join, which is an ordinary outcome and is not logged.
std::optional<std::string> find_accessibility_bus() {
    if (const char* address = std::getenv("AT_SPI_BUS_ADDRESS"); address && *address) return std::string(address);
    try {
        auto connection = sdbus::createSessionBusConnection();
        // Must be set before the calls below, which block the calling thread until they are
        // answered or time out.
        connection->setMethodCallTimeout(kProbeTimeout);
        auto bus = sdbus::createProxy(*connection, "org.freedesktop.DBus", "/org/freedesktop/DBus");
        bool owned = false;
        // Asking org.a11y.Bus itself would start one; only a running one counts.
        bus->callMethod("NameHasOwner").onInterface("org.freedesktop.DBus").withArguments(std::string("org.a11y.Bus")).storeResultsTo(owned);
        if (!owned) return std::nullopt;
        auto launcher = sdbus::createProxy(*connection, "org.a11y.Bus", "/org/a11y/bus");
        std::string address;
        launcher->callMethod("GetAddress").onInterface("org.a11y.Bus").storeResultsTo(address);
        if (address.empty()) return std::nullopt;
        return address;
    } catch (const std::exception&) {
        return std::nullopt;  // no session bus, or nobody answers: no screen readers
    }
}

// State shared by the two threads. The GUI thread uses `requests_in`, `pending` under the mutex,
// `wake_fd` and `stopping`; the fields under the bridge thread heading have no lock and must not
// be touched from anywhere else while the thread runs.
struct AtspiBridge::Impl {
    std::function<void()> wake;
    Sender<AccessibleRequest> requests_out;  // bridge thread
    Receiver<AccessibleRequest> requests_in;  // GUI thread

    std::mutex mutex;  // guards `pending`
    // The newest tree not yet taken by the bridge thread, or null. It is a single slot and not a
    // queue: a tree published before the last one was taken replaces it.
    std::shared_ptr<const AccessibleTree> pending;
    // An eventfd that interrupts the bridge thread's poll, both for a new tree and for the end.
    // Stays -1 if it could not be created, which the destructor checks.
    int wake_fd = -1;
    std::atomic<bool> stopping{false};
    std::thread thread;

    // ---- Bridge thread only ----------------------------------------------------
    std::unique_ptr<sdbus::IConnection> connection;
    std::string bus_name;
    std::int32_t application_id = 0;
    std::shared_ptr<const AccessibleTree> tree;
    // Node id to position in `tree->nodes`. Ids name objects on the bus and last from one tree to
    // the next; positions hold for one tree only, so apply rebuilds this map and `children`
    // together with the tree.
    std::unordered_map<std::uint32_t, int> index;
    // For each position in `tree->nodes`, the positions of its children in tree order. AT-SPI
    // child indexes count within these lists.
    std::vector<std::vector<int>> children;
    std::unique_ptr<sdbus::IObject> root;
    std::unique_ptr<sdbus::IObject> cache;
    std::unique_ptr<sdbus::IProxy> registry;
    // The exported objects by node id. An object survives a change of tree as long as its id does,
    // so a reader can keep using the path it has.
    std::map<std::uint32_t, std::unique_ptr<sdbus::IObject>> objects;

    // Runs after the thread has been joined or when it never started, so nobody is polling the
    // descriptor when it closes.
    ~Impl() {
        if (wake_fd >= 0) close(wake_fd);
    }

    void run(const std::string& address);
    void apply(std::shared_ptr<const AccessibleTree> next);
    void export_root();
    void export_node(std::uint32_t id);
    void emit(const AtspiEvent& event);

    // Runs on the bridge thread, inside a reader's call. The request goes into the channel before
    // `wake`, so the GUI thread finds it when it looks. The reader gets its answer without waiting
    // for the action to be carried out.
    void request(AccessibleRequest r) {
        requests_out.send(r);
        if (wake) wake();
    }

    // Builds the reference from the id alone, without looking it up. That lets a signal name a
    // child that the current tree no longer holds.
    Ref ref(std::uint32_t id) const { return Ref(bus_name, sdbus::ObjectPath(path_of(id))); }
    Ref root_ref() const { return Ref(bus_name, sdbus::ObjectPath(kRootPath)); }

    // The look-up behind most handlers. The reference points into the current tree and is good
    // until the next apply; handlers run on the same thread as apply, so the tree cannot change
    // under them. An unknown id, or no tree yet, throws.
    const AccessibleNode& node(std::uint32_t id) const {
        if (!tree) throw gone();
        const auto found = index.find(id);
        if (found == index.end()) throw gone();
        return tree->nodes[static_cast<std::size_t>(found->second)];
    }
    int position(std::uint32_t id) const {
        const auto found = index.find(id);
        if (found == index.end()) throw gone();
        return found->second;
    }
    const std::vector<int>& kids(std::uint32_t id) const { return children[static_cast<std::size_t>(position(id))]; }
    std::uint32_t id_at(int i) const { return tree->nodes[static_cast<std::size_t>(i)].id; }

    // `parent` is a position in the node list, negative for a node at the top. Such a node reports
    // the application object as its parent, which matches what the root gives as its child.
    Ref parent_of(std::uint32_t id) const {
        const AccessibleNode& n = node(id);
        return n.parent < 0 ? root_ref() : ref(id_at(n.parent));
    }
    std::int32_t index_in_parent(std::uint32_t id) const {
        const AccessibleNode& n = node(id);
        // The frame is the one child the root reports, at index 0, so a node without a parent must
        // answer 0 to agree with it.
        if (n.parent < 0) return 0;
        const auto& siblings = children[static_cast<std::size_t>(n.parent)];
        for (std::size_t k = 0; k < siblings.size(); ++k) {
            if (id_at(siblings[k]) == id) return static_cast<std::int32_t>(k);
        }
        return -1;
    }

    // Extents in the coordinates AT-SPI asks for: 0 screen, 1 window, 2 parent.
    sdbus::Struct<std::int32_t, std::int32_t, std::int32_t, std::int32_t> extents(std::uint32_t id, std::uint32_t coords) const {
        // Node positions are kept in window coordinates. The window's place is added for screen
        // coordinates and the parent's corner subtracted for parent coordinates. With the window
        // at 100,50, a node at 10,20 is at 110,70 on the screen; if its parent is at 4,5, it is at
        // 6,15 there.
        const AccessibleNode& n = node(id);
        float x = n.x, y = n.y;
        if (coords == 0) {
            x += static_cast<float>(tree->window_x);
            y += static_cast<float>(tree->window_y);
        } else if (coords == 2 && n.parent >= 0) {
            const AccessibleNode& p = tree->nodes[static_cast<std::size_t>(n.parent)];
            x -= p.x;
            y -= p.y;
        }
        return {static_cast<std::int32_t>(std::lround(x)), static_cast<std::int32_t>(std::lround(y)),
                static_cast<std::int32_t>(std::lround(n.width)), static_cast<std::int32_t>(std::lround(n.height))};
    }

    // The deepest object under a point in window coordinates.
    Ref object_at(std::uint32_t id, std::int32_t px, std::int32_t py, std::uint32_t coords) const {
        float x = static_cast<float>(px), y = static_cast<float>(py);
        // Moves a screen point into window coordinates, where the nodes are. With the window at
        // 100,50, the screen point 130,70 becomes 30,20.
        if (coords == 0) x -= static_cast<float>(tree->window_x), y -= static_cast<float>(tree->window_y);
        // Zero stands for no hit, so this search relies on no node having the id 0.
        std::uint32_t found = 0;
        for (int child : kids(id)) {
            const AccessibleNode& c = tree->nodes[static_cast<std::size_t>(child)];
            // The right and bottom edges lie outside, so neighbours that share an edge do not both
            // match. Where children overlap, the later one in the tree overwrites the earlier hit.
            if (x >= c.x && y >= c.y && x < c.x + c.width && y < c.y + c.height) found = c.id;
        }
        if (found == 0) return Ref(std::string(), sdbus::ObjectPath("/org/a11y/atspi/null"));
        // The point is already in window coordinates, so the recursion passes 1; passing `coords`
        // on would subtract the window's place once per level. An empty name in the result means
        // that nothing deeper was hit, and the child itself is the answer.
        const Ref deeper = object_at(found, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), 1);
        return deeper.get<0>().empty() ? ref(found) : deeper;
    }

    std::string text_of(const AccessibleNode& n) const { return n.role == AccessibleRole::Label ? n.name : n.text; }
};

// Exports the application object, which stands above the frame and exists before any tree does.
// Until the first tree arrives it reports no children, which is why the child methods here test
// `tree`.
void AtspiBridge::Impl::export_root() {
    root = sdbus::createObject(*connection, kRootPath);
    auto& o = *root;
    o.registerProperty("Name").onInterface(kAccessible).withGetter([] { return std::string("Fernlark"); });
    o.registerProperty("Description").onInterface(kAccessible).withGetter([] { return std::string(); });
    // The parent of an application lies outside this process: it is the root object of the
    // registry, which joins the applications into one desktop.
    o.registerProperty("Parent").onInterface(kAccessible).withGetter([] { return Ref(kRegistry, sdbus::ObjectPath(kRootPath)); });
    o.registerProperty("ChildCount").onInterface(kAccessible).withGetter([this] { return std::int32_t{tree ? 1 : 0}; });
    o.registerProperty("Locale").onInterface(kAccessible).withGetter([] { return std::string(); });
    o.registerProperty("AccessibleId").onInterface(kAccessible).withGetter([] { return std::string(); });
    o.registerMethod("GetChildAtIndex").onInterface(kAccessible).implementedAs([this](std::int32_t i) {
        if (i != 0 || !tree) throw sdbus::Error("org.freedesktop.DBus.Error.InvalidArgs", "no such child");
        return ref(kAccessibleFrameId);
    });
    o.registerMethod("GetChildren").onInterface(kAccessible).implementedAs([this] {
        return tree ? std::vector<Ref>{ref(kAccessibleFrameId)} : std::vector<Ref>{};
    });
    o.registerMethod("GetIndexInParent").onInterface(kAccessible).implementedAs([] { return std::int32_t{-1}; });
    o.registerMethod("GetRelationSet").onInterface(kAccessible).implementedAs([] {
        return std::vector<sdbus::Struct<std::uint32_t, std::vector<Ref>>>();
    });
    o.registerMethod("GetRole").onInterface(kAccessible).implementedAs([] { return kApplicationRole.number; });
    o.registerMethod("GetRoleName").onInterface(kAccessible).implementedAs([] { return std::string(kApplicationRole.name); });
    o.registerMethod("GetLocalizedRoleName").onInterface(kAccessible).implementedAs([] { return std::string(kApplicationRole.name); });
    o.registerMethod("GetState").onInterface(kAccessible).implementedAs([] { return std::vector<std::uint32_t>(2, 0); });
    o.registerMethod("GetAttributes").onInterface(kAccessible).implementedAs([] { return std::map<std::string, std::string>(); });
    o.registerMethod("GetApplication").onInterface(kAccessible).implementedAs([this] { return root_ref(); });
    o.registerMethod("GetInterfaces").onInterface(kAccessible).implementedAs([] {
        return std::vector<std::string>{kAccessible, kApplication};
    });
    o.registerProperty("ToolkitName").onInterface(kApplication).withGetter([] { return std::string("Dear ImGui"); });
    o.registerProperty("Version").onInterface(kApplication).withGetter([] { return std::string(IMGUI_VERSION); });
    o.registerProperty("AtspiVersion").onInterface(kApplication).withGetter([] { return std::string("2.1"); });
    // Writable, because the registry assigns each application a number and stores it here. It is
    // kept only to be read back.
    o.registerProperty("Id")
        .onInterface(kApplication)
        .withGetter([this] { return application_id; })
        .withSetter([this](const std::int32_t& id) { application_id = id; });
    o.registerMethod("GetLocale").onInterface(kApplication).implementedAs([](std::uint32_t) { return std::string(); });
    o.finishRegistration();

    // Readers ask every application for its cached objects; this one sends
    // each on request instead.
    cache = sdbus::createObject(*connection, kCachePath);
    // The list is empty, but its element type still matters: it fixes the D-Bus signature of the
    // reply that readers expect.
    cache->registerMethod("GetItems").onInterface(kCache).implementedAs([] { return std::vector<CacheItem>(); });
    cache->finishRegistration();
}

// Exports one node. The handlers capture the id and look the node up at each call, so they show
// the current tree without being registered again. The node must already be in `index`, since its
// role is read here.
void AtspiBridge::Impl::export_node(std::uint32_t id) {
    auto object = sdbus::createObject(*connection, path_of(id));
    auto& o = *object;
    // Which interfaces the object gets is settled by the role at this moment and stays so for the
    // life of the object. An id therefore has to keep its kind of control for as long as it is
    // shown.
    const AccessibleRole role = node(id).role;

    o.registerProperty("Name").onInterface(kAccessible).withGetter([this, id] { return node(id).name; });
    o.registerProperty("Description").onInterface(kAccessible).withGetter([this, id] { return node(id).description; });
    o.registerProperty("Parent").onInterface(kAccessible).withGetter([this, id] { return parent_of(id); });
    o.registerProperty("ChildCount").onInterface(kAccessible).withGetter([this, id] {
        return static_cast<std::int32_t>(kids(id).size());
    });
    o.registerProperty("Locale").onInterface(kAccessible).withGetter([] { return std::string(); });
    o.registerProperty("AccessibleId").onInterface(kAccessible).withGetter([id] { return std::to_string(id); });
    o.registerMethod("GetChildAtIndex").onInterface(kAccessible).implementedAs([this, id](std::int32_t i) {
        const auto& list = kids(id);
        if (i < 0 || static_cast<std::size_t>(i) >= list.size()) {
            throw sdbus::Error("org.freedesktop.DBus.Error.InvalidArgs", "no such child");
        }
        return ref(id_at(list[static_cast<std::size_t>(i)]));
    });
    o.registerMethod("GetChildren").onInterface(kAccessible).implementedAs([this, id] {
        std::vector<Ref> refs;
        for (int child : kids(id)) refs.push_back(ref(id_at(child)));
        return refs;
    });
    o.registerMethod("GetIndexInParent").onInterface(kAccessible).implementedAs([this, id] { return index_in_parent(id); });
    o.registerMethod("GetRelationSet").onInterface(kAccessible).implementedAs([] {
        return std::vector<sdbus::Struct<std::uint32_t, std::vector<Ref>>>();
    });
    o.registerMethod("GetRole").onInterface(kAccessible).implementedAs([this, id] { return role_info(node(id).role).number; });
    o.registerMethod("GetRoleName").onInterface(kAccessible).implementedAs([this, id] {
        return std::string(role_info(node(id).role).name);
    });
    o.registerMethod("GetLocalizedRoleName").onInterface(kAccessible).implementedAs([this, id] {
        return std::string(role_info(node(id).role).name);
    });
    o.registerMethod("GetState").onInterface(kAccessible).implementedAs([this, id] { return state_words(node(id)); });
    o.registerMethod("GetAttributes").onInterface(kAccessible).implementedAs([] { return std::map<std::string, std::string>(); });
    o.registerMethod("GetApplication").onInterface(kAccessible).implementedAs([this] { return root_ref(); });
    // This list must name just what is registered below: the same conditions appear again around
    // each block of methods.
    std::vector<std::string> interfaces{kAccessible, kComponent};
    if (clickable(role)) interfaces.push_back(kAction);
    if (role == AccessibleRole::Slider) interfaces.push_back(kValue);
    if (has_text(role)) interfaces.push_back(kText);
    if (role == AccessibleRole::PageTabList) interfaces.push_back(kSelection);
    o.registerMethod("GetInterfaces").onInterface(kAccessible).implementedAs([interfaces] { return interfaces; });

    // Component
    o.registerMethod("Contains").onInterface(kComponent).implementedAs([this, id](std::int32_t x, std::int32_t y, std::uint32_t coords) {
        const auto e = extents(id, coords);
        // Same edges as in object_at: a node at x 10 with width 20 contains 10 to 29 but not 30.
        return x >= e.get<0>() && y >= e.get<1>() && x < e.get<0>() + e.get<2>() && y < e.get<1>() + e.get<3>();
    });
    o.registerMethod("GetAccessibleAtPoint").onInterface(kComponent).implementedAs([this, id](std::int32_t x, std::int32_t y, std::uint32_t coords) {
        return object_at(id, x, y, coords);
    });
    o.registerMethod("GetExtents").onInterface(kComponent).implementedAs([this, id](std::uint32_t coords) { return extents(id, coords); });
    o.registerMethod("GetPosition").onInterface(kComponent).implementedAs([this, id](std::uint32_t coords) {
        const auto e = extents(id, coords);
        // A tuple becomes separate D-Bus output values, as this method needs, whereas GetExtents
        // returns its four numbers as one structure.
        return std::make_tuple(e.get<0>(), e.get<1>());
    });
    o.registerMethod("GetSize").onInterface(kComponent).implementedAs([this, id] {
        // Window coordinates are chosen only because extents needs some; width and height are the
        // same in all of them.
        const auto e = extents(id, 1);
        return std::make_tuple(e.get<2>(), e.get<3>());
    });
    o.registerMethod("GetLayer").onInterface(kComponent).implementedAs([role] {
        return std::uint32_t{role == AccessibleRole::Frame ? 7u : 3u};  // window, widget
    });
    o.registerMethod("GetMDIZOrder").onInterface(kComponent).implementedAs([] { return std::int16_t{0}; });
    o.registerMethod("GrabFocus").onInterface(kComponent).implementedAs([this, id] {
        // A node that cannot take the focus answers false and queues nothing. True means that the
        // request was queued, not that the focus has moved; a reader learns that from the later
        // focus signal.
        if (!(node(id).states & accessible_state::kFocusable)) return false;
        request({id, AccessibleRequest::Kind::Focus, 0.0});
        return true;
    });
    o.registerMethod("GetAlpha").onInterface(kComponent).implementedAs([] { return 1.0; });

    if (clickable(role)) {
        const std::string action = role == AccessibleRole::ComboBox ? "press" : "click";
        // There is one action per control, so its only valid index is 0.
        o.registerProperty("NActions").onInterface(kAction).withGetter([] { return std::int32_t{1}; });
        o.registerMethod("GetDescription").onInterface(kAction).implementedAs([](std::int32_t) { return std::string(); });
        o.registerMethod("GetName").onInterface(kAction).implementedAs([action](std::int32_t) { return action; });
        o.registerMethod("GetLocalizedName").onInterface(kAction).implementedAs([action](std::int32_t) { return action; });
        o.registerMethod("GetKeyBinding").onInterface(kAction).implementedAs([](std::int32_t) { return std::string(); });
        o.registerMethod("GetActions").onInterface(kAction).implementedAs([action] {
            return std::vector<sdbus::Struct<std::string, std::string, std::string>>{{action, std::string(), std::string()}};
        });
        o.registerMethod("DoAction").onInterface(kAction).implementedAs([this, id](std::int32_t index) {
            // A disabled button ignores clicks; so does it here.
            if (index != 0 || !(node(id).states & accessible_state::kEnabled)) return false;
            request({id, AccessibleRequest::Kind::Click, 0.0});
            return true;
        });
    }
    if (role == AccessibleRole::Slider) {
        o.registerProperty("MinimumValue").onInterface(kValue).withGetter([this, id] { return node(id).slider.minimum; });
        o.registerProperty("MaximumValue").onInterface(kValue).withGetter([this, id] { return node(id).slider.maximum; });
        o.registerProperty("MinimumIncrement").onInterface(kValue).withGetter([this, id] { return node(id).slider.step; });
        o.registerProperty("Text").onInterface(kValue).withGetter([this, id] { return node(id).slider.value_text; });
        o.registerProperty("CurrentValue")
            .onInterface(kValue)
            .withGetter([this, id] { return node(id).slider.value; })
            .withSetter([this, id](const double& value) {
                // Infinity and NaN cannot be a slider position and are refused before they get
                // into the channel.
                if (!std::isfinite(value)) throw sdbus::Error("org.freedesktop.DBus.Error.InvalidArgs", "not a number");
                // Called only for its exception: a slider that is gone gives the reader an error
                // instead of a request for an unknown id.
                node(id);
                request({id, AccessibleRequest::Kind::SetValue, value});
            });
    }
    if (has_text(role)) {
        o.registerProperty("CharacterCount").onInterface(kText).withGetter([this, id] { return character_count(text_of(node(id))); });
        o.registerProperty("CaretOffset").onInterface(kText).withGetter([] { return std::int32_t{0}; });
        o.registerMethod("GetText").onInterface(kText).implementedAs([this, id](std::int32_t start, std::int32_t end) {
            const std::string text = text_of(node(id));
            const std::size_t from = byte_offset(text, start);
            // A negative end means the end of the text. For "héllo", 1 to 3 gives the bytes 1 to
            // 4, which are "él". An empty or reversed range gives an empty string.
            const std::size_t to = end < 0 ? text.size() : byte_offset(text, end);
            return to > from ? text.substr(from, to - from) : std::string();
        });
    }
    if (role == AccessibleRole::PageTabList) {
        // The selected children in tab order. GetSelectedChild counts within this shorter list,
        // the other methods within all children: if only the third of three tabs is selected, it
        // is selected child 0 but child 2.
        auto selected = [this, id] {
            std::vector<int> list;
            for (int child : kids(id)) {
                if (tree->nodes[static_cast<std::size_t>(child)].states & accessible_state::kSelected) list.push_back(child);
            }
            return list;
        };
        auto child_at = [this, id](std::int32_t i) {
            const auto& list = kids(id);
            if (i < 0 || static_cast<std::size_t>(i) >= list.size()) {
                throw sdbus::Error("org.freedesktop.DBus.Error.InvalidArgs", "no such child");
            }
            return tree->nodes[static_cast<std::size_t>(list[static_cast<std::size_t>(i)])];
        };
        o.registerProperty("NSelectedChildren").onInterface(kSelection).withGetter([selected] {
            return static_cast<std::int32_t>(selected().size());
        });
        o.registerMethod("GetSelectedChild").onInterface(kSelection).implementedAs([this, selected](std::int32_t i) {
            const auto list = selected();
            if (i < 0 || static_cast<std::size_t>(i) >= list.size()) {
                throw sdbus::Error("org.freedesktop.DBus.Error.InvalidArgs", "no such child");
            }
            return ref(id_at(list[static_cast<std::size_t>(i)]));
        });
        o.registerMethod("IsChildSelected").onInterface(kSelection).implementedAs([child_at](std::int32_t i) {
            return (child_at(i).states & accessible_state::kSelected) != 0;
        });
        o.registerMethod("SelectChild").onInterface(kSelection).implementedAs([this, child_at](std::int32_t i) {
            // Choosing a tab is sent as a click on it, so the GUI has one way to change pages.
            // child_at throws on a bad index before anything is queued.
            request({child_at(i).id, AccessibleRequest::Kind::Click, 0.0});
            return true;
        });
        // One page is always shown: nothing can be deselected.
        o.registerMethod("DeselectSelectedChild").onInterface(kSelection).implementedAs([](std::int32_t) { return false; });
        o.registerMethod("DeselectChild").onInterface(kSelection).implementedAs([](std::int32_t) { return false; });
        o.registerMethod("SelectAll").onInterface(kSelection).implementedAs([] { return false; });
        o.registerMethod("ClearSelection").onInterface(kSelection).implementedAs([] { return false; });
    }
    o.finishRegistration();
    objects[id] = std::move(object);
}

// Sends one difference between two trees as the matching AT-SPI signal, from the object it
// concerns. Without such an object there is no sender, and the event is dropped.
void AtspiBridge::Impl::emit(const AtspiEvent& event) {
    const auto found = objects.find(event.source);
    if (found == objects.end()) return;
    sdbus::IObject& o = *found->second;
    const Properties none;
    using Kind = AtspiEvent::Kind;
    switch (event.kind) {
        case Kind::ChildAdded:
        case Kind::ChildRemoved:
            o.emitSignal("ChildrenChanged")
                .onInterface(kEventObject)
                .withArguments(std::string(event.kind == Kind::ChildAdded ? "add" : "remove"), std::int32_t{event.index},
                               std::int32_t{0}, sdbus::Variant(ref(event.child)), none);
            break;
        case Kind::NameChanged:
        case Kind::DescriptionChanged:
            o.emitSignal("PropertyChange")
                .onInterface(kEventObject)
                .withArguments(std::string(event.kind == Kind::NameChanged ? "accessible-name" : "accessible-description"),
                               std::int32_t{0}, std::int32_t{0}, sdbus::Variant(event.text), none);
            break;
        case Kind::ValueChanged:
            o.emitSignal("PropertyChange")
                .onInterface(kEventObject)
                .withArguments(std::string("accessible-value"), std::int32_t{0}, std::int32_t{0},
                               sdbus::Variant(node(event.source).slider.value), none);
            break;
        case Kind::StateChanged:
            o.emitSignal("StateChanged")
                .onInterface(kEventObject)
                .withArguments(event.text, std::int32_t{event.on ? 1 : 0}, std::int32_t{0}, sdbus::Variant(std::int32_t{0}), none);
            break;
        case Kind::Focus:
            o.emitSignal("Focus")
                .onInterface(kEventFocus)
                .withArguments(std::string(), std::int32_t{0}, std::int32_t{0}, sdbus::Variant(std::int32_t{0}), none);
            break;
    }
}

void AtspiBridge::Impl::apply(std::shared_ptr<const AccessibleTree> next) {
    // Compares with the tree last applied, so it has to run before `tree` is replaced. Trees that
    // were published but overwritten in the slot are never seen, and their changes are part of
    // this one comparison. For the first tree the old one is null.
    const std::vector<AtspiEvent> events = atspi_events(tree.get(), *next);
    const std::shared_ptr<const AccessibleTree> previous = std::move(tree);
    tree = std::move(next);
    index.clear();
    children.assign(tree->nodes.size(), {});
    for (std::size_t i = 0; i < tree->nodes.size(); ++i) {
        const AccessibleNode& n = tree->nodes[i];
        index.emplace(n.id, static_cast<int>(i));
        // Walking in node order keeps siblings in tree order. If nodes 1 and 2 have parent 0 and
        // node 3 has parent 1, then children[0] is {1, 2} and children[1] is {3}.
        if (n.parent >= 0) children[static_cast<std::size_t>(n.parent)].push_back(static_cast<int>(i));
    }
    for (const AccessibleNode& n : tree->nodes) {
        // New nodes are exported before the events go out, so a reader told about a new child can
        // call it at once. This needs the index built above.
        if (!objects.count(n.id)) export_node(n.id);
    }
    for (const AtspiEvent& event : events) {
        try {
            emit(event);
        } catch (const sdbus::Error&) {
            // A reader that misses one event reads the object afresh later.
        }
    }
    // Vanished nodes go last, after the events, because one of them may still be the sender of an
    // event.
    for (auto it = objects.begin(); it != objects.end();) {
        it = index.count(it->first) ? std::next(it) : objects.erase(it);
    }
}

// The whole life of the bridge thread: connect, export the root, register, then serve until
// `stopping` is set. If the bus fails, the thread cleans up and ends while the GUI runs on; later
// trees then just replace each other in the slot.
void AtspiBridge::Impl::run(const std::string& address) {
    try {
        connection = sdbus::createSessionBusConnectionWithAddress(address);
        // The unique name is part of every reference sent out, so it must be known before the root
        // is exported.
        bus_name = connection->getUniqueName();
        export_root();
        registry = sdbus::createProxy(*connection, kRegistry, kRootPath);
        registry->finishRegistration();
        // The registry calls back while it takes us in: never wait for it here.
        registry->callMethodAsync("Embed")
            .onInterface("org.a11y.atspi.Socket")
            .withTimeout(kEmbedTimeout)
            .withArguments(root_ref())
            .uponReplyInvoke([](const sdbus::Error* error, Ref) {
                if (error) std::cerr << "Fernlark: accessibility registry: " << error->getMessage() << '\n';
            });
        while (!stopping) {
            const auto poll_data = connection->getEventLoopPollData();
            pollfd fds[2] = {{poll_data.fd, poll_data.events, 0}, {wake_fd, POLLIN, 0}};
            // Minus one waits without limit, for when the bus library has no timer of its own
            // pending.
            int timeout = -1;
            if (auto relative = poll_data.getRelativeTimeout()) {
                // Rounded up, because poll counts in whole milliseconds: 1.2 ms becomes 2.
                // Rounding down would wake too early and could spin with a timeout of 0 until the
                // deadline passed.
                timeout = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(*relative).count());
            }
            ::poll(fds, 2, timeout);
            if (fds[1].revents & POLLIN) {
                std::uint64_t count = 0;
                // Resets the counter, so several wake-ups since the last round count as one. It
                // comes before the slot is emptied: a tree published in between then leaves the
                // counter set and is found in the next round. The other way round, its wake-up
                // could be lost.
                [[maybe_unused]] const ssize_t n = ::read(wake_fd, &count, sizeof(count));
                std::shared_ptr<const AccessibleTree> next;
                {
                    std::lock_guard lock(mutex);
                    // Moved out under the lock and applied after it, so the GUI thread never waits
                    // while objects are exported and signals are sent.
                    next = std::move(pending);
                }
                if (next) apply(std::move(next));
            }
            // Goes on until nothing is left. Messages the library has already read from the socket
            // would not make poll return, and would lie there until the next traffic.
            while (connection->processPendingRequest()) {
            }
        }
    } catch (const std::exception& e) {
        // While the bridge is being shut down, an error from the bus is of no interest and is not
        // logged.
        if (!stopping) std::cerr << "Fernlark: accessibility bus: " << e.what() << '\n';
    } catch (...) {
        // Nothing may leave the thread: screen readers go, the program stays.
        if (!stopping) std::cerr << "Fernlark: accessibility bus: unknown error\n";
    }
    // The objects and the proxy use the connection, so it goes last. If the connection was never
    // made, these calls do nothing.
    objects.clear();
    cache.reset();
    root.reset();
    registry.reset();
    connection.reset();
}

// Returns null when the eventfd or the thread cannot be created. A bus that cannot be reached is
// not reported here, since the connection is made on the new thread: the caller then still gets a
// bridge, one that never sends a request.
std::unique_ptr<AtspiBridge> AtspiBridge::start(const std::string& bus_address, std::function<void()> wake) {
    auto impl = std::make_shared<Impl>();
    impl->wake = std::move(wake);
    auto [tx, rx] = make_channel<AccessibleRequest>();
    impl->requests_out = std::move(tx);
    impl->requests_in = std::move(rx);
    // Non-blocking, so that neither thread can stall on it. Should a write fail because the
    // counter is full, the descriptor is still readable and the wake-up is not lost.
    impl->wake_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (impl->wake_fd < 0) return nullptr;
    try {
        // The thread gets a plain pointer and does not share ownership. This holds because the
        // destructor of the bridge joins it before letting go of the state.
        impl->thread = std::thread([raw = impl.get(), bus_address] {
            pthread_setname_np(pthread_self(), "fernlark-a11y");
            raw->run(bus_address);
        });
    } catch (const std::system_error& e) {
        std::cerr << "Fernlark: accessibility thread: " << e.what() << '\n';
        return nullptr;
    }
    return std::unique_ptr<AtspiBridge>(new AtspiBridge(std::move(impl)));
}

AtspiBridge::AtspiBridge(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

AtspiBridge::~AtspiBridge() {
    // Set before the write, so the thread, once woken, sees it at the top of its loop. Without the
    // write it could sleep in poll forever and the join would never return.
    impl_->stopping = true;
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(impl_->wake_fd, &one, sizeof(one));
    if (impl_->thread.joinable()) impl_->thread.join();
}

// Cheap for the GUI thread: it swaps a pointer and writes a counter, and the comparison happens on
// the other side. The tree must not be changed afterwards, since the bridge thread reads it
// without a lock. A null tree wakes the thread but changes nothing.
void AtspiBridge::publish(std::shared_ptr<const AccessibleTree> tree) {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->pending = std::move(tree);
    }
    // Only after the slot is filled: a wake-up sent earlier could be used up while the slot was
    // still empty.
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(impl_->wake_fd, &one, sizeof(one));
}

// Empties the channel without waiting and returns the requests in the order they were sent, or an
// empty list. A node may have vanished since its request was queued, so the ids have to be looked
// up again by the GUI.
std::vector<AccessibleRequest> AtspiBridge::take_requests() {
    std::vector<AccessibleRequest> requests;
    while (auto r = impl_->requests_in.try_recv()) requests.push_back(*r);
    return requests;
}

}  // namespace fernlark

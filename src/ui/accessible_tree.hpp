#pragma once
// The window as a screen reader sees it: a flat list of objects in reading
// order, each with its parent, role, name, states and rectangle. The widgets
// fill it as they draw (ui/accessible.hpp); the AT-SPI bridge serves it from a
// thread of its own. Plain data: no GUI or bus types.
#include <cstdint>
#include <string>
#include <vector>

namespace fernlark {

enum class AccessibleRole : std::uint8_t {
    Frame,
    PageTabList,
    PageTab,
    Panel,
    Label,
    Entry,
    PushButton,
    ToggleButton,
    Slider,
    ComboBox,
    Link,
    List,
    ListItem,
};

namespace accessible_state {
inline constexpr std::uint16_t kEnabled = 1 << 0;    // enabled and sensitive
inline constexpr std::uint16_t kFocusable = 1 << 1;
inline constexpr std::uint16_t kFocused = 1 << 2;
inline constexpr std::uint16_t kSelectable = 1 << 3;
inline constexpr std::uint16_t kSelected = 1 << 4;
inline constexpr std::uint16_t kCheckable = 1 << 5;
inline constexpr std::uint16_t kChecked = 1 << 6;
inline constexpr std::uint16_t kEditable = 1 << 7;
inline constexpr std::uint16_t kShowing = 1 << 8;  // on screen, not scrolled away
inline constexpr std::uint16_t kActive = 1 << 9;   // the frame of the focused window
}  // namespace accessible_state

struct AccessibleSlider {
    double value = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
    double step = 1.0;
    std::string value_text;  // "25 min"
    bool operator==(const AccessibleSlider&) const = default;
};

struct AccessibleNode {
    std::uint32_t id = 0;   // stable across frames while the object stays
    std::int32_t parent = -1;  // index of the parent; -1 for the frame
    AccessibleRole role = AccessibleRole::Label;
    std::uint16_t states = 0;
    std::string name;
    std::string description;  // the tooltip or explanation
    std::string text;         // contents of an entry, the choice of a combo box
    // When set, readers are told of a new name only when this key changes
    // (the time label: once a minute while running, and at phase changes).
    std::string announce;
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;  // in the window: layout units, pixels once published
    AccessibleSlider slider;
    bool operator==(const AccessibleNode&) const = default;
};

struct AccessibleTree {
    std::vector<AccessibleNode> nodes;  // nodes[0] is the frame
    int window_x = 0;                   // the window's top left on the screen
    int window_y = 0;
    bool operator==(const AccessibleTree&) const = default;
};

// What a reader asks of an object; carried out when the next frame draws it.
struct AccessibleRequest {
    enum class Kind : std::uint8_t { Click, SetValue, Focus };
    std::uint32_t id = 0;
    Kind kind = Kind::Click;
    double value = 0.0;  // SetValue
};

// The id of the frame, the root of every tree.
inline constexpr std::uint32_t kAccessibleFrameId = 1;

}  // namespace fernlark

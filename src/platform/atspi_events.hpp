#pragma once
// What readers must be told when one published tree replaces another: the
// AT-SPI events, worked out apart from the bus so they can be checked alone.
#include <cstdint>
#include <string>
#include <vector>

#include "ui/accessible_tree.hpp"

namespace fernlark {

struct AtspiEvent {
    enum class Kind : std::uint8_t {
        ChildAdded,     // object:children-changed:add on `source`, `child` at `index`
        ChildRemoved,   // object:children-changed:remove
        NameChanged,    // object:property-change:accessible-name, `text` the new name
        DescriptionChanged,
        ValueChanged,   // object:property-change:accessible-value
        StateChanged,   // object:state-changed:`text`, `on`
        Focus,          // focus: (the legacy focus event, after state-changed:focused)
    };
    Kind kind = Kind::NameChanged;
    std::uint32_t source = 0;
    std::uint32_t child = 0;
    int index = 0;
    std::string text;
    bool on = false;
    bool operator==(const AtspiEvent&) const = default;
};

// The events that turn `before` (null: nothing was published yet) into
// `after`. A node with an `announce` key reports a name change only when the
// key changes.
std::vector<AtspiEvent> atspi_events(const AccessibleTree* before, const AccessibleTree& after);

}  // namespace fernlark

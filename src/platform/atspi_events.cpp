/*
 * Compares two published trees by node id and lists the differences as events, keeping no state
 * between calls. Both trees are indexed by id first. Removals are then collected from the old
 * tree, additions and changes from the new one, and the focus event comes last.
 */
#include "platform/atspi_events.hpp"

#include <unordered_map>

namespace fernlark {
namespace {

using Index = std::unordered_map<std::uint32_t, int>;

Index index_of(const AccessibleTree& tree) {
    Index index;
    index.reserve(tree.nodes.size());
    // With duplicate ids the first position stays, because emplace leaves an existing entry alone.
    for (std::size_t i = 0; i < tree.nodes.size(); ++i) index.emplace(tree.nodes[i].id, static_cast<int>(i));
    return index;
}

// Position of node `i` among the children of its parent.
int index_in_parent(const AccessibleTree& tree, int i) {
    const int parent = tree.nodes[static_cast<std::size_t>(i)].parent;
    int n = 0;
    // Siblings count in vector order: with parents {-1, 0, 0, 1, 0}, node 4 has nodes 1 and 2
    // before it and gets index 2.
    for (int k = 0; k < i; ++k) {
        if (tree.nodes[static_cast<std::size_t>(k)].parent == parent) ++n;
    }
    return n;
}

struct StateName {
    std::uint16_t bit;
    const char* name;
};
// The states readers follow. Enabled stands for both "enabled" and "sensitive".
constexpr StateName kFollowed[] = {
    {accessible_state::kChecked, "checked"},   {accessible_state::kSelected, "selected"},
    {accessible_state::kEnabled, "enabled"},   {accessible_state::kEnabled, "sensitive"},
    {accessible_state::kShowing, "showing"},   {accessible_state::kActive, "active"},
    {accessible_state::kFocused, "focused"},
};

}  // namespace

std::vector<AtspiEvent> atspi_events(const AccessibleTree* before, const AccessibleTree& after) {
    std::vector<AtspiEvent> events;
    using Kind = AtspiEvent::Kind;
    // Without an earlier tree each node is new and so is its parent, so no ChildAdded results;
    // only a focused node gives events.
    const AccessibleTree empty;
    const AccessibleTree& old = before ? *before : empty;
    const Index old_index = index_of(old);
    const Index new_index = index_of(after);

    // Objects that went away, reported to a parent that stays.
    for (int i = static_cast<int>(old.nodes.size()) - 1; i >= 0; --i) {
        // Going backwards keeps the indexes right while removals are applied in turn: if children
        // 1 and 2 go, 2 is reported first and 1 has not shifted.
        const AccessibleNode& node = old.nodes[static_cast<std::size_t>(i)];
        if (new_index.count(node.id) || node.parent < 0) continue;
        const std::uint32_t parent = old.nodes[static_cast<std::size_t>(node.parent)].id;
        // Below the top of a vanished subtree the parent is gone as well, so those nodes get no
        // event.
        if (!new_index.count(parent)) continue;
        events.push_back({Kind::ChildRemoved, parent, node.id, index_in_parent(old, i), {}, false});
    }

    AtspiEvent focus;
    bool focus_moved = false;
    for (std::size_t i = 0; i < after.nodes.size(); ++i) {
        const AccessibleNode& node = after.nodes[i];
        const auto found = old_index.find(node.id);
        if (found == old_index.end()) {
            // New objects, reported to a parent that was there before.
            if (node.parent >= 0) {
                const std::uint32_t parent = after.nodes[static_cast<std::size_t>(node.parent)].id;
                if (old_index.count(parent)) {
                    events.push_back({Kind::ChildAdded, parent, node.id, index_in_parent(after, static_cast<int>(i)), {}, true});
                }
            }
            if (node.states & accessible_state::kFocused) {
                focus = {Kind::Focus, node.id, 0, 0, {}, true};
                focus_moved = true;
            }
            continue;
        }
        const AccessibleNode& was = old.nodes[static_cast<std::size_t>(found->second)];
        // While a key stays the same, a name going from "1 s" to "2 s" is silent; a new key
        // reports even an unchanged name.
        const bool announce = node.announce.empty() ? node.name != was.name : node.announce != was.announce;
        if (announce) events.push_back({Kind::NameChanged, node.id, 0, 0, node.name, false});
        if (node.description != was.description) {
            events.push_back({Kind::DescriptionChanged, node.id, 0, 0, node.description, false});
        }
        if (node.slider.value != was.slider.value) events.push_back({Kind::ValueChanged, node.id, 0, 0, {}, false});
        for (const StateName& state : kFollowed) {
            const bool on = node.states & state.bit;
            if (on == static_cast<bool>(was.states & state.bit)) continue;
            events.push_back({Kind::StateChanged, node.id, 0, 0, state.name, on});
            if (state.bit == accessible_state::kFocused && on) {
                // If several nodes gain focus, the last in tree order wins.
                focus = {Kind::Focus, node.id, 0, 0, {}, true};
                focus_moved = true;
            }
        }
    }
    // Held back so that additions and other state changes come first. A node from the old tree
    // already had its focused change pushed in the loop.
    if (focus_moved) {
        // An object that arrives focused tells its state too, then the focus event.
        if (!old_index.count(focus.source)) {
            events.push_back({Kind::StateChanged, focus.source, 0, 0, "focused", true});
        }
        events.push_back(focus);
    }
    return events;
}

}  // namespace fernlark

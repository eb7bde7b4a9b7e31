/*
 * Records drawn widgets as a flat tree for screen readers and passes readers' requests back to
 * those widgets. begin_frame() starts the tree and stores the requests; widget calls then add
 * nodes and take the requests that match their item ID. Groups nest through a stack of node
 * indices, and their rectangles are known only once they close. The recorder hangs on the current
 * ImGui context, and without one the widget calls do nothing. After drawing, the tree is scaled to
 * pixels and then published if it changed.
 */
#include "ui/accessible.hpp"

#include <imgui_internal.h>

#include <algorithm>

#include "ui/keyboard_focus.hpp"

namespace fernlark {
namespace {

constexpr const char* kHookName = "fernlark-accessible";

// The context owns the recorder through this hook. Clearing UserData makes accessible_recorder()
// return null afterwards instead of a deleted object.
void destroy_recorder(ImGuiContext*, ImGuiContextHook* hook) {
    delete static_cast<AccessibleRecorder*>(hook->UserData);
    hook->UserData = nullptr;
}

// Hashed without the ID stack, so the owner is the same wherever it is asked for; lookup and
// installation depend on that.
ImGuiID hook_owner() {
    static const ImGuiID owner = ImHashStr(kHookName);
    return owner;
}

// Roles listed here become focusable and can take Focus requests; containers, labels and list
// items do neither.
bool interactive(AccessibleRole role) {
    switch (role) {
        case AccessibleRole::PageTab:
        case AccessibleRole::Entry:
        case AccessibleRole::PushButton:
        case AccessibleRole::ToggleButton:
        case AccessibleRole::Slider:
        case AccessibleRole::ComboBox:
        case AccessibleRole::Link: return true;
        default: return false;
    }
}

// GetID() mixes in the current ID stack, so equal names in different scopes get different IDs. The
// end pointer is passed because a view need not be zero-terminated, and an empty one may have null
// data, hence the fixed label.
ImGuiID id_of(std::string_view key) {
    if (key.empty()) return ImGui::GetID("##unnamed");
    return ImGui::GetID(key.data(), key.data() + key.size());
}

}  // namespace

// ---- Recorder ----------------------------------------------------------------

void AccessibleRecorder::begin_frame(std::string_view title, ImVec2 size, bool active,
                                     std::vector<AccessibleRequest> requests) {
    tree_.nodes.clear();
    parents_.clear();
    used_ids_.clear();
    muted_ = 0;
    // Replaces whatever was left over: a request whose widget was not drawn in the previous frame
    // is dropped, not kept.
    requests_ = std::move(requests);
    AccessibleNode& frame = tree_.nodes.emplace_back();
    frame.id = kAccessibleFrameId;
    frame.role = AccessibleRole::Frame;
    frame.name = title;
    frame.states = accessible_state::kEnabled | accessible_state::kShowing | (active ? accessible_state::kActive : 0);
    frame.width = size.x;
    frame.height = size.y;
    used_ids_.insert(kAccessibleFrameId);
    // Node 0, the frame, sits at the bottom of the stack, so objects outside any group become its
    // children.
    parents_.push_back(0);
}

AccessibleNode& AccessibleRecorder::add(AccessibleRole role, std::uint32_t id, std::string_view name, ImVec2 min,
                                        ImVec2 max, std::uint16_t states) {
    // The same text twice in one scope ("Sessions" on two cards) still needs
    // two identities, stable from frame to frame.
    std::uint32_t seed = 1;
    while (id == 0 || !used_ids_.insert(id).second) id = ImHashData(&seed, sizeof(seed), id), ++seed;
    AccessibleNode& node = tree_.nodes.emplace_back();
    node.id = id;
    node.parent = parents_.empty() ? 0 : parents_.back();
    node.role = role;
    node.states = states;
    node.name = name;
    node.x = min.x;
    node.y = min.y;
    node.width = max.x - min.x;
    node.height = max.y - min.y;
    return node;
}

void AccessibleRecorder::close_group() {
    // The frame's own entry is never popped, so its rectangle stays the window size.
    if (parents_.size() <= 1) return;
    const int index = parents_.back();
    parents_.pop_back();
    // The group covers its children.
    AccessibleNode& group = tree_.nodes[static_cast<std::size_t>(index)];
    bool first = true;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // Nodes are appended in drawing order, so everything after the group's index is its
    // descendant, nested groups included. This holds only if the group closes before its next
    // sibling is added.
    for (std::size_t i = static_cast<std::size_t>(index) + 1; i < tree_.nodes.size(); ++i) {
        const AccessibleNode& n = tree_.nodes[i];
        if (first) {
            x0 = n.x, y0 = n.y, x1 = n.x + n.width, y1 = n.y + n.height;
            first = false;
        } else {
            x0 = std::min(x0, n.x), y0 = std::min(y0, n.y);
            x1 = std::max(x1, n.x + n.width), y1 = std::max(y1, n.y + n.height);
        }
        if (n.states & accessible_state::kShowing) group.states |= accessible_state::kShowing;
    }
    // Children at x 10 to 30 and 50 to 90 give x 10 and width 80. An empty group keeps the
    // rectangle it was added with.
    if (!first) group.x = x0, group.y = y0, group.width = x1 - x0, group.height = y1 - y0;
}

// Removes the first match, so a request is carried out once; the copy is made before erase()
// invalidates the iterator.
std::optional<AccessibleRequest> AccessibleRecorder::take(std::uint32_t id, AccessibleRequest::Kind kind) {
    for (auto it = requests_.begin(); it != requests_.end(); ++it) {
        if (it->id == id && it->kind == kind) {
            const AccessibleRequest request = *it;
            requests_.erase(it);
            return request;
        }
    }
    return std::nullopt;
}

AccessibleRecorder* accessible_recorder() {
    ImGuiContext* g = ImGui::GetCurrentContext();
    if (!g) return nullptr;
    for (ImGuiContextHook& hook : g->Hooks) {
        if (hook.Owner == hook_owner() && hook.Type == ImGuiContextHookType_Shutdown && hook.UserData) {
            return static_cast<AccessibleRecorder*>(hook.UserData);
        }
    }
    return nullptr;
}

// Needs a current context. Calling it again returns the same recorder rather than adding a second
// hook.
AccessibleRecorder& install_accessible_recorder() {
    if (AccessibleRecorder* existing = accessible_recorder()) return *existing;
    auto* recorder = new AccessibleRecorder();
    ImGuiContextHook hook;
    hook.Type = ImGuiContextHookType_Shutdown;
    hook.Owner = hook_owner();
    hook.Callback = destroy_recorder;
    hook.UserData = recorder;
    ImGui::AddContextHook(ImGui::GetCurrentContext(), &hook);
    return *recorder;
}

// ---- Widget calls ------------------------------------------------------------

AccessibleNode* AccessibleItem(AccessibleRole role, std::string_view name, std::uint16_t states) {
    AccessibleRecorder* recorder = accessible_recorder();
    if (!recorder) return nullptr;
    ImGuiContext& g = *GImGui;
    const ImGuiLastItemData& item = g.LastItemData;
    ImGuiID id = item.ID;
    // Items without an ID, such as plain text, get an identity from their name, but requests below
    // match the real item ID only.
    if (id == 0) id = id_of(name);
    if (!(item.InFlags & ImGuiItemFlags_Disabled)) states |= accessible_state::kEnabled;
    if (ImGui::IsRectVisible(item.Rect.Min, item.Rect.Max)) states |= accessible_state::kShowing;
    if (interactive(role)) {
        // The focus readers hear of is the one Tab moves (and a click into
        // a text field); a reader's request moves that same focus.
        KeyboardFocus& keys = keyboard_focus();
        states |= accessible_state::kFocusable;
        if (keys.has_focus(item.ID) || (item.ID != 0 && role == AccessibleRole::Entry && g.ActiveId == item.ID)) {
            states |= accessible_state::kFocused;
        }
        // take() runs before the enabled test, so a request for a disabled item is used up without
        // effect. The states were read earlier, so this frame's node does not yet show the moved
        // focus.
        if (item.ID != 0 && recorder->take(item.ID, AccessibleRequest::Kind::Focus) && (states & accessible_state::kEnabled)) {
            keys.focus(item.ID);
        }
    }
    return &recorder->add(role, id, name, item.Rect.Min, item.Rect.Max, states);
}

AccessibleNode* AccessibleAt(AccessibleRole role, std::string_view name, ImVec2 min, ImVec2 max, std::string_view key,
                             std::uint16_t states) {
    AccessibleRecorder* recorder = accessible_recorder();
    // Muting affects labels only; other roles are still recorded. Callers have to expect null here
    // even with a recorder installed.
    if (!recorder || (role == AccessibleRole::Label && recorder->muted())) return nullptr;
    states |= accessible_state::kEnabled;
    if (ImGui::IsRectVisible(min, max)) states |= accessible_state::kShowing;
    return &recorder->add(role, id_of(key.empty() ? name : key), name, min, max, states);
}

void AccessibleDescribe(std::string_view description) {
    AccessibleRecorder* recorder = accessible_recorder();
    if (!recorder) return;
    if (AccessibleNode* node = recorder->last()) node->description = description;
}

// Refers to the last item drawn, so call it before drawing another.
bool AccessibleClicked() {
    AccessibleRecorder* recorder = accessible_recorder();
    if (!recorder) return false;
    const ImGuiID id = ImGui::GetItemID();
    return id != 0 && recorder->take(id, AccessibleRequest::Kind::Click).has_value();
}

std::optional<double> AccessibleValueRequest() {
    AccessibleRecorder* recorder = accessible_recorder();
    if (!recorder) return std::nullopt;
    const ImGuiID id = ImGui::GetItemID();
    if (id == 0) return std::nullopt;
    // The value is passed on as requested; the slider's minimum and maximum are not applied here.
    if (auto request = recorder->take(id, AccessibleRequest::Kind::SetValue)) return request->value;
    return std::nullopt;
}

AccessibleGroup::AccessibleGroup(AccessibleRole role, std::string_view name, std::string_view key)
    : recorder_(accessible_recorder()) {
    if (!recorder_) return;
    const ImVec2 at = ImGui::GetCursorScreenPos();
    recorder_->add(role, id_of(key.empty() ? name : key), name, at, at, accessible_state::kEnabled);
    // An index is kept instead of a reference, because adding children may reallocate the node
    // list.
    index_ = recorder_->last_index();
    recorder_->open_group(index_);
}

AccessibleGroup::~AccessibleGroup() {
    if (recorder_) recorder_->close_group();
}

// Mutes are counted, so labels return only when the outermost one ends.
AccessibleMute::AccessibleMute() : recorder_(accessible_recorder()) {
    if (recorder_) recorder_->mute();
}

AccessibleMute::~AccessibleMute() {
    if (recorder_) recorder_->unmute();
}

// ---- Publishing --------------------------------------------------------------

void scale_accessible_tree(AccessibleTree& tree, float scale) {
    if (scale == 1.0f) return;
    for (AccessibleNode& n : tree.nodes) {
        n.x *= scale, n.y *= scale;
        n.width *= scale, n.height *= scale;
    }
}

std::shared_ptr<const AccessibleTree> AccessiblePublisher::publish(const AccessibleTree& tree) {
    if (last_ && *last_ == tree) return nullptr;
    // A fresh immutable copy lets the recorder reuse its own tree, while holders of an earlier one
    // keep it alive through their shared pointer.
    last_ = std::make_shared<const AccessibleTree>(tree);
    return last_;
}

}  // namespace fernlark

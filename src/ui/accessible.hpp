#pragma once
// The recorder that turns the widgets drawn this frame into the accessible
// tree, and hands readers' requests (a click, a new slider value) to the
// widget they name when it is drawn next. Installed only while a screen
// reader bus is present; otherwise every call below is a null check.
#include <imgui.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "ui/accessible_tree.hpp"

namespace fernlark {

class AccessibleRecorder {
public:
    // Starts this frame's tree: the frame object named `title`, `size` in
    // window coordinates, with the requests the widgets may take.
    void begin_frame(std::string_view title, ImVec2 size, bool active, std::vector<AccessibleRequest> requests);
    // Adds an object under the current group; returns it (valid until the
    // next add). An id used twice this frame is made unique.
    AccessibleNode& add(AccessibleRole role, std::uint32_t id, std::string_view name, ImVec2 min, ImVec2 max,
                        std::uint16_t states);
    // Objects added while a group is open become its children.
    void open_group(int index) { parents_.push_back(index); }
    void close_group();
    int last_index() const { return static_cast<int>(tree_.nodes.size()) - 1; }
    AccessibleNode* last() { return tree_.nodes.size() > 1 ? &tree_.nodes.back() : nullptr; }

    // Takes the request of `kind` waiting for `id`, if any.
    std::optional<AccessibleRequest> take(std::uint32_t id, AccessibleRequest::Kind kind);

    // Labels inside a widget that names itself (a switch row, a slider row)
    // are not recorded twice.
    void mute() { ++muted_; }
    void unmute() { --muted_; }
    bool muted() const { return muted_ > 0; }

    const AccessibleTree& tree() const { return tree_; }
    AccessibleTree& tree() { return tree_; }

private:
    AccessibleTree tree_;
    std::vector<int> parents_;
    std::vector<AccessibleRequest> requests_;
    std::unordered_set<std::uint32_t> used_ids_;
    int muted_ = 0;
};

// The recorder of the current GUI context, or nullptr when none is installed.
AccessibleRecorder* accessible_recorder();
// Installs one for the current context (destroyed with the context).
AccessibleRecorder& install_accessible_recorder();

// ---- Calls the widgets make (no-ops without a recorder) ----------------------

// The last item drawn, as an object of `role`. Enabled, showing, focusable
// and focused follow from the item itself.
AccessibleNode* AccessibleItem(AccessibleRole role, std::string_view name, std::uint16_t states = 0);
// An object at an explicit rectangle, with `key` for its identity under the
// current ID scope (default: the name).
AccessibleNode* AccessibleAt(AccessibleRole role, std::string_view name, ImVec2 min, ImVec2 max,
                             std::string_view key = {}, std::uint16_t states = 0);
// A painted text as a label.
inline AccessibleNode* AccessibleLabel(std::string_view text, ImVec2 min, ImVec2 max, std::string_view key = {}) {
    return AccessibleAt(AccessibleRole::Label, text, min, max, key);
}
// The description of the object recorded last (a tooltip).
void AccessibleDescribe(std::string_view description);

// True when a reader asked to click the last item drawn.
bool AccessibleClicked();
// The value a reader set on the last item drawn (a slider), if any.
std::optional<double> AccessibleValueRequest();

// Objects recorded while it lives are children of a `role` object whose
// rectangle covers theirs.
class AccessibleGroup {
public:
    AccessibleGroup(AccessibleRole role, std::string_view name, std::string_view key);
    ~AccessibleGroup();
    AccessibleGroup(const AccessibleGroup&) = delete;
    AccessibleGroup& operator=(const AccessibleGroup&) = delete;

private:
    AccessibleRecorder* recorder_;
    int index_ = -1;
};

// Labels drawn while it lives are not recorded.
class AccessibleMute {
public:
    AccessibleMute();
    ~AccessibleMute();
    AccessibleMute(const AccessibleMute&) = delete;
    AccessibleMute& operator=(const AccessibleMute&) = delete;

private:
    AccessibleRecorder* recorder_;
};

// ---- Publishing --------------------------------------------------------------

// Turns the rectangles from layout units into window pixels: the pages lay
// out unscaled, and readers (and pointers) work in pixels on the screen.
void scale_accessible_tree(AccessibleTree& tree, float scale);

// Keeps the tree last handed out: a frame that drew the same tree again
// publishes nothing.
class AccessiblePublisher {
public:
    // A copy of `tree` when it differs from the last one published, else null.
    std::shared_ptr<const AccessibleTree> publish(const AccessibleTree& tree);

private:
    std::shared_ptr<const AccessibleTree> last_;
};

}  // namespace fernlark

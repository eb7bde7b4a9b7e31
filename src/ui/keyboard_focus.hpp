#pragma once
// Keyboard use of the page frame. Every control registers itself as it is
// drawn, so the controls of a frame form the reading order; Tab and
// Shift+Tab move the keyboard focus along it, Space and Enter activate the
// focused control, the arrows step a focused slider. The focus ring (2 px,
// accent) shows only once a key was used, and hides again at a click.
#include <imgui.h>

#include <cstddef>
#include <vector>

namespace fernlark {

enum class FocusKind { Control, TextField, Slider };

class KeyboardFocus {
public:
    // At the start of the page frame: takes this frame's Tab presses and clicks.
    void begin_frame();
    // At its end: this frame's controls become the order for the next Tab.
    void end_frame();

    // Registers a control drawn this frame (disabled controls are skipped);
    // returns whether it has the keyboard focus.
    bool add(ImGuiID id, FocusKind kind);
    // A control that the pointer or the toolkit focused (a clicked text field).
    void focus(ImGuiID id);

    bool has_focus(ImGuiID id) const { return id != 0 && id == focused_; }
    bool ring_visible(ImGuiID id) const { return visible_ && has_focus(id); }
    // Space or Enter pressed this frame on the focused control.
    bool activated(ImGuiID id) const;
    // −1, 0 or +1: the arrow keys on a focused slider (with key repeat).
    int steps(ImGuiID id) const;
    // A text field that Tab moved to: it takes the keyboard on the next frame.
    bool take_field_request(ImGuiID id);
    // A control other than a text field shows the focus ring: Space is its.
    bool control_takes_space() const;

private:
    struct Entry {
        ImGuiID id;
        FocusKind kind;
    };
    std::vector<Entry> order_;       // this frame's controls
    std::vector<Entry> last_order_;  // the last frame's
    ImGuiID focused_ = 0;
    std::size_t focused_index_ = 0;
    FocusKind focused_kind_ = FocusKind::Control;
    ImGuiID field_request_ = 0;
    bool visible_ = false;
    bool keys_free_ = true;  // no text field holds the keyboard
};

// The keyboard focus of the current GUI context.
KeyboardFocus& keyboard_focus();

// Paints the focus ring around [min, max] when `id` shows it.
void draw_focus_ring(ImGuiID id, ImVec2 min, ImVec2 max, float rounding);

}  // namespace fernlark

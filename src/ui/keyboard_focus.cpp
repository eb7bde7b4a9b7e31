/*
 * Turns Tab presses into a walk over the controls drawn in the previous frame. While a frame is
 * drawn, the controls add themselves to a fresh list, and closing the frame makes that list the
 * one the next Tab walks. So begin_frame must run before the first control is added and end_frame
 * after the last. Key questions are answered for the focused control, and activation and arrow
 * steps also need the ring to show and no text field to hold the keyboard.
 */
#include "ui/keyboard_focus.hpp"

#include <imgui_internal.h>

#include <algorithm>

#include "ui/context_store.hpp"

namespace fernlark {
namespace {

bool pressed(ImGuiKey key, bool repeat) { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key), repeat); }

bool any_click() {
    for (int button = 0; button < 3; ++button) {
        if (ImGui::IsMouseClicked(button)) return true;
    }
    return false;
}

}  // namespace

void KeyboardFocus::begin_frame() {
    const ImGuiIO& io = ImGui::GetIO();
    order_.clear();
    // Clicks are handled before Tab, so a frame with both ends with the ring shown.
    if (any_click()) visible_ = false;
    const ImGuiID active = ImGui::GetActiveID();
    keys_free_ = active == 0 || !io.WantTextInput;
    if (!pressed(ImGuiKey_Tab, true) || io.KeyCtrl || io.KeyAlt || last_order_.empty()) return;

    // A text field being edited lets go: it commits as on any focus loss.
    if (active != 0 && io.WantTextInput) ImGui::ClearActiveID();
    keys_free_ = true;
    const std::size_t n = last_order_.size();
    auto here = std::find_if(last_order_.begin(), last_order_.end(), [this](const Entry& e) { return e.id == focused_; });
    std::size_t next = 0;
    if (here != last_order_.end()) {
        const std::size_t at = static_cast<std::size_t>(here - last_order_.begin());
        // Both directions wrap: with n = 5, Tab from index 4 gives 0 and Shift+Tab from 0 gives (0
        // + 5 - 1) % 5 = 4.
        next = io.KeyShift ? (at + n - 1) % n : (at + 1) % n;
    } else if (focused_ != 0) {
        // The focused control is gone (another page, now disabled): go on
        // from where it stood.
        const std::size_t at = std::min(focused_index_, n);
        // The control after the lost one now stands at its index, so Tab takes `at` itself. With
        // at = 2, Tab goes to 2 and Shift+Tab to 1; at = n wraps to 0.
        next = io.KeyShift ? (at + n - 1) % n : at % n;
    } else {
        next = io.KeyShift ? n - 1 : 0;
    }
    focused_ = last_order_[next].id;
    focused_kind_ = last_order_[next].kind;
    focused_index_ = next;
    visible_ = true;
    field_request_ = focused_kind_ == FocusKind::TextField ? focused_ : 0;
}

void KeyboardFocus::end_frame() { std::swap(order_, last_order_); }

bool KeyboardFocus::add(ImGuiID id, FocusKind kind) {
    if (id == 0 || (ImGui::GetCurrentContext()->CurrentItemFlags & ImGuiItemFlags_Disabled) != 0) return false;
    order_.push_back(Entry{id, kind});
    if (id == focused_) {
        // Kept current each frame, so Tab can go on from here once the control is gone.
        focused_index_ = order_.size() - 1;
        focused_kind_ = kind;
    }
    return has_focus(id);
}

void KeyboardFocus::focus(ImGuiID id) {
    if (focused_ == id) return;
    focused_ = id;
    focused_kind_ = FocusKind::TextField;
    // A pending Tab request is dropped, or it could later pull the keyboard to another field.
    field_request_ = 0;
}

bool KeyboardFocus::activated(ImGuiID id) const {
    if (!ring_visible(id) || !keys_free_ || ImGui::GetActiveID() != 0) return false;
    return pressed(ImGuiKey_Space, false) || pressed(ImGuiKey_Enter, false) || pressed(ImGuiKey_KeyPadEnter, false);
}

int KeyboardFocus::steps(ImGuiID id) const {
    if (!ring_visible(id) || !keys_free_) return 0;
    // Both arrows in one frame cancel to 0.
    return (pressed(ImGuiKey_RightArrow, true) ? 1 : 0) - (pressed(ImGuiKey_LeftArrow, true) ? 1 : 0);
}

bool KeyboardFocus::take_field_request(ImGuiID id) {
    if (field_request_ == 0 || field_request_ != id) return false;
    field_request_ = 0;
    return true;
}

bool KeyboardFocus::control_takes_space() const {
    return visible_ && focused_ != 0 && focused_kind_ != FocusKind::TextField;
}

KeyboardFocus& keyboard_focus() { return context_store<KeyboardFocus>("fernlark-keyboard-focus"); }

void draw_focus_ring(ImGuiID id, ImVec2 min, ImVec2 max, float rounding) {
    if (!keyboard_focus().ring_visible(id)) return;
    constexpr float kRing = 2.0f;
    // Just outside the control, so it never covers the control's own edge.
    const ImVec2 a(min.x - kRing * 0.5f - 1.0f, min.y - kRing * 0.5f - 1.0f);
    const ImVec2 b(max.x + kRing * 0.5f + 1.0f, max.y + kRing * 0.5f + 1.0f);
    ImGui::GetWindowDrawList()->AddRect(a, b, ImGui::GetColorU32(ImGuiCol_NavHighlight),
                                        rounding > 0.0f ? rounding + kRing : 0.0f, 0, kRing);
}

}  // namespace fernlark

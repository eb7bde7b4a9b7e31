#pragma once
// Animated values for widgets that Dear ImGui draws afresh every frame. The
// store lives as long as the GUI context it belongs to; widgets reach it
// through animation_store().
#include <imgui.h>

#include <unordered_map>

namespace fernlark {

class AnimationStore {
public:
    // A linear progress 0 (false) → 1 (true) that moves towards `value` at a
    // rate of 1 per `duration` seconds. The first call for an id starts at
    // the value itself.
    float animate_bool(ImGuiID id, bool value, float duration, double now);

    // `target` reached linearly from wherever the drawn value stands within
    // `duration` whenever the target changes. Changes smaller than `jump`
    // are taken at once (a countdown that creeps along is not an animation,
    // so it does not keep the frame loop busy). The first call returns the
    // target itself.
    float animate_value(ImGuiID id, float target, float duration, double now, float jump = 0.0f);

    // True while any value is still moving at `now`.
    bool in_flight(double now) const { return now < busy_until_; }

private:
    struct Entry {
        float from = 0.0f;
        float to = 0.0f;
        double start = 0.0;     // animate_value: start of the current move
        double duration = 0.0;  // animate_value: length of the current move
        double last = 0.0;      // animate_bool: time of the last call
    };
    std::unordered_map<ImGuiID, Entry> entries_;
    double busy_until_ = 0.0;
};

// The store of the current GUI context, created on first use and destroyed
// with the context.
AnimationStore& animation_store();

// True while an animation of the current context needs further frames.
bool animations_in_flight();

// The cubic ease-out 1 − (1 − x)³.
float ease_out_cubic(float x);

// Where a switch's knob stands (0 left, 1 right) for the linear progress p:
// eased towards the end it is moving to.
float switch_position(float p, bool on);

}  // namespace fernlark

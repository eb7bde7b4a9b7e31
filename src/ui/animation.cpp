/*
 * Moves widget values towards their targets, keyed by ImGui id. Nothing runs between calls: each
 * call computes the value for the `now` it is given. The two animate methods keep their state in
 * the same entries, so an id must stay with one of them. Both record the end of a move in
 * busy_until_, which animations_in_flight compares with ImGui's clock; `now` has to come from that
 * clock too.
 */
#include "ui/animation.hpp"

#include "ui/context_store.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

namespace fernlark {

float AnimationStore::animate_bool(ImGuiID id, bool value, float duration, double now) {
    const float target = value ? 1.0f : 0.0f;
    auto [it, fresh] = entries_.try_emplace(id);
    Entry& e = it->second;
    if (fresh || duration <= 0.0f) {
        e.from = target;
        e.last = now;
        return target;
    }
    // A late frame takes a larger step and a clock that runs backwards takes none. With a duration
    // of 0.2 s, 0.05 s adds 0.25.
    const double step = std::max(0.0, now - e.last) / duration;
    e.last = now;
    if (e.from < target) {
        e.from = static_cast<float>(std::min<double>(target, e.from + step));
    } else if (e.from > target) {
        e.from = static_cast<float>(std::max<double>(target, e.from - step));
    }
    if (e.from != target) {
        busy_until_ = std::max(busy_until_, now + std::abs(target - e.from) * duration);
    }
    return e.from;
}

float AnimationStore::animate_value(ImGuiID id, float target, float duration, double now, float jump) {
    auto [it, fresh] = entries_.try_emplace(id);
    Entry& e = it->second;
    auto current = [&]() -> float {
        if (e.duration <= 0.0) return e.to;
        const double k = std::clamp((now - e.start) / e.duration, 0.0, 1.0);
        return static_cast<float>(e.from + (e.to - e.from) * k);
    };
    if (fresh || duration <= 0.0f) {
        e = Entry{target, target, now, 0.0, now};
        return target;
    }
    if (target != e.to) {
        if (std::abs(target - e.to) < jump) {
            // A small step: move the end point, keep any move in progress.
            const bool moving = e.duration > 0.0 && now < e.start + e.duration;
            // With duration 0, current() returns e.to, so the value lands at once.
            if (!moving) {
                e.from = target;
                e.duration = 0.0;
            }
            e.to = target;
        } else {
            // Read before the fields below change, because current() computes from them.
            e.from = current();
            e.to = target;
            e.start = now;
            e.duration = duration;
        }
    }
    if (e.duration > 0.0 && now < e.start + e.duration) {
        busy_until_ = std::max(busy_until_, e.start + e.duration);
    }
    return current();
}

AnimationStore& animation_store() { return context_store<AnimationStore>("fernlark-animations"); }

bool animations_in_flight() {
    // context_store dereferences the current context.
    if (!ImGui::GetCurrentContext()) return false;
    return animation_store().in_flight(ImGui::GetTime());
}

float ease_out_cubic(float x) {
    const float k = 1.0f - std::clamp(x, 0.0f, 1.0f);
    return 1.0f - k * k * k;
}

// At p = 0.5 the knob stands at 0.875 when on and at 0.125 when off.
float switch_position(float p, bool on) { return on ? ease_out_cubic(p) : 1.0f - ease_out_cubic(1.0f - p); }

}  // namespace fernlark

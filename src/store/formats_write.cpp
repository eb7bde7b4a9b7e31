// Writing the three stored files.
#include <type_traits>

#include "store/formats.hpp"
#include "store/json_writer.hpp"

namespace fernlark {

// Any phase other than Focus is written as "break", so a further phase would need its own branch
// here.
std::string_view phase_name(Phase phase) { return phase == Phase::Focus ? "focus" : "break"; }

// There is no default label, so a compiler that checks switches can point out a language added
// later. System, and any value outside the enum, falls through to "system" below.
std::string_view language_name(Language language) {
    switch (language) {
        case Language::English: return "english";
        case Language::Dutch: return "dutch";
        case Language::System: break;
    }
    return "system";
}

// Members are written in call order. Each key must be followed by exactly one value, because the
// writer only remembers that some key is waiting, not which one.
std::string settings_to_json(const TimerSettings& s) {
    JsonWriter w;
    w.begin_object();
    w.key("focus_minutes");
    w.unsigned_number(s.focus_minutes);
    w.key("break_minutes");
    w.unsigned_number(s.break_minutes);
    w.key("long_break_minutes");
    w.unsigned_number(s.long_break_minutes);
    w.key("weekly_goal");
    w.unsigned_number(s.weekly_goal);
    w.key("auto_start_break");
    w.boolean(s.auto_start_break);
    w.key("auto_start_focus");
    w.boolean(s.auto_start_focus);
    w.key("sound_enabled");
    w.boolean(s.sound_enabled);
    w.key("notifications_enabled");
    w.boolean(s.notifications_enabled);
    w.key("show_seconds");
    w.boolean(s.show_seconds);
    w.key("close_to_tray");
    w.boolean(s.close_to_tray);
    w.key("user_name");
    w.string(s.user_name);
    w.key("language");
    w.string(language_name(s.language));
    w.end_object();
    return w.take();
}

std::string timer_to_json(const TimerState& state) {
    JsonWriter w;
    w.begin_object();
    w.key("phase");
    w.string(phase_name(state.phase));
    w.key("cycle_index");
    w.unsigned_number(state.cycle_index);
    w.key("status");
    w.begin_object();
    w.key("kind");
    // The "kind" key is still waiting for its value here, so each branch must write its kind
    // string first. Keys after that land in the same status object, which stays open until the
    // visit returns. A running timer stores its end instant, so its stored text stays right as
    // time passes; a paused one stores the seconds left.
    std::visit(
        [&w](const auto& status) {
            using S = std::decay_t<decltype(status)>;
            // S has const and the reference stripped; the raw decltype is a const reference and
            // would never match Idle or Running.
            if constexpr (std::is_same_v<S, Idle>) {
                w.string("idle");
            } else if constexpr (std::is_same_v<S, Running>) {
                w.string("running");
                w.key("end");
                w.string(format_instant(status.end));
            } else {
                w.string("paused");
                w.key("remaining_seconds");
                w.float_number(status.remaining_seconds);
            }
        },
        state.status);
    w.end_object();
    w.key("is_extension");
    w.boolean(state.is_extension);
    w.key("intention");
    // The key is always written: an absent intention gives null, while one that is present but
    // empty gives "".
    if (state.intention) w.string(*state.intention);
    else w.null();
    w.key("focus_minutes");
    if (state.focus_minutes) w.unsigned_number(*state.focus_minutes);
    else w.null();
    w.end_object();
    return w.take();
}

std::string sessions_to_json(const SessionHistory& history) {
    JsonWriter w;
    // 120 bytes a record is only an estimate, so three records reserve 362 bytes; longer
    // intentions just make the string grow.
    w.reserve(history.size() * 120 + 2);
    w.begin_array();
    for (const SessionRecord& record : history) {
        w.begin_object();
        w.key("completed_at");
        w.string(format_instant(record.completed_at));
        w.key("duration_seconds");
        w.unsigned_number(record.duration_seconds);
        // Unlike in the timer object, an absent intention leaves out the key altogether.
        if (record.intention) {
            w.key("intention");
            w.string(*record.intention);
        }
        w.end_object();
    }
    w.end_array();
    return w.take();
}

}  // namespace fernlark

/*
 * Builds a TimerReport from the stored files and renders a report, from whichever source, as one
 * text line or one JSON object. The file route loads the settings and timer into a throwaway
 * Engine, moves it up to the given time and copies out what it shows. The store is opened with
 * writes disabled.
 */
#include "control/timer_report.hpp"

#include <sstream>

#include "engine/engine.hpp"
#include "store/file_store.hpp"
#include "store/formats.hpp"
#include "store/json_writer.hpp"
#include "text/format.hpp"
#include "text/texts.hpp"

namespace fernlark {

TimerReport report_from_files(const std::filesystem::path& directory, Instant now, double seconds_per_minute,
                              std::string_view preferred_language, std::ostream& errors) {
    FileStore store(directory, errors, /*writes_enabled=*/false);
    const TimerSettings settings = store.load_settings(seconds_per_minute);
    // The clock always answers the same `now`, so the advance, the status line and the remaining
    // seconds all refer to one instant.
    Engine engine(settings, store.load_timer(), [now] { return now; });
    // Completes phases whose end has passed: a focus that ended an hour ago may have auto-started
    // a break that is over too. The events this queues are dropped with the engine.
    engine.advance(/*background=*/true);
    const TimerState& state = engine.state();
    const Language language = resolve_language(settings.language, preferred_language);

    TimerReport report;
    report.language = language;
    report.status_line = status_line(state, settings, engine.now(), language);
    report.phase = state.phase;
    report.state = is_running(state) ? "running" : is_paused(state) ? "paused" : "idle";
    report.cycle = state.cycle_index;
    report.remaining_seconds = shown_remaining_seconds(state, settings, engine.now());
    // `end` stays empty when paused or idle, and status_json then writes null.
    if (const auto* running = std::get_if<Running>(&state.status)) report.end = running->end;
    return report;
}

Language language_from_files(const std::filesystem::path& directory, std::string_view preferred_language) {
    std::ostringstream ignored;  // --status reports the files' problems once, from report_from_files
    FileStore store(directory, ignored, /*writes_enabled=*/false);
    // Only the language is taken from these settings, so the time scale passed here plays no part
    // in the report.
    return resolve_language(store.load_settings(60.0).language, preferred_language);
}

std::string status_text(const TimerReport& report) {
    // An idle report's status line is the window's title text, so the word for idle in the
    // report's language replaces it.
    return report.state == "idle" ? std::string(texts::kIdle(report.language)) : report.status_line;
}

std::string status_json(const TimerReport& report) {
    std::string out = "{\"text\":";
    append_json_string(out, status_text(report));
    out += ",\"phase\":";
    append_json_string(out, phase_name(report.phase));
    out += ",\"state\":";
    append_json_string(out, report.state);
    out += ",\"remaining_seconds\":" + std::to_string(report.remaining_seconds);
    out += ",\"cycle\":" + std::to_string(report.cycle);
    out += ",\"end\":";
    if (report.end) append_json_string(out, format_instant(*report.end));
    else out += "null";
    out += '}';
    return out;
}

}  // namespace fernlark

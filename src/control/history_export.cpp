/*
 * Reads the stored sessions and renders them as CSV or JSON text. Both writers keep the order of
 * the history and take their instants and dates from the same helpers, so a session reads the same
 * in either format. Nothing is printed here: text or an error goes back to the caller.
 */
#include "control/history_export.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/unicode.hpp"
#include "store/file_store.hpp"
#include "store/formats.hpp"
#include "store/json_writer.hpp"
#include "store/read_file.hpp"

namespace fernlark {
namespace {

// The day is that of the completion in local time: a session completed at 23:30 UTC falls on the
// next day in a zone two hours ahead.
std::string local_date_text(Instant instant, const ToLocal& to_local) {
    const auto date = to_local(instant).date;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()));
    return buf;
}

void append_csv_field(std::string& out, std::string_view field) {
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += field;
        return;
    }
    out += '"';
    for (char c : field) {
        // Each quote inside the field is doubled, so a "b" c is written as "a ""b"" c".
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

}  // namespace

std::string history_to_csv(const SessionHistory& history, const ToLocal& to_local) {
    std::string out = "completed_at,local_date,duration_seconds,intention\r\n";
    for (const SessionRecord& s : history) {
        out += format_instant(s.completed_at);
        out += ',';
        out += local_date_text(s.completed_at, to_local);
        out += ',';
        out += std::to_string(s.duration_seconds);
        out += ',';
        // Without an intention the field stays empty, but the comma before it is already written,
        // so the row still has four columns.
        if (s.intention) append_csv_field(out, *s.intention);
        out += "\r\n";
    }
    return out;
}

std::string history_to_json(const SessionHistory& history, const ToLocal& to_local) {
    JsonWriter json;
    json.reserve(history.size() * 140 + 4);
    json.begin_array();
    for (const SessionRecord& s : history) {
        json.begin_object();
        json.key("completed_at");
        json.string(format_instant(s.completed_at));
        json.key("local_date");
        json.string(local_date_text(s.completed_at, to_local));
        json.key("duration_seconds");
        json.unsigned_number(s.duration_seconds);
        json.key("intention");
        // The key is written either way; null tells a reader that there was no intention.
        if (s.intention) json.string(*s.intention);
        else json.null();
        json.end_object();
    }
    json.end_array();
    return json.take() + "\n";
}

std::optional<SessionHistory> read_history(const std::filesystem::path& directory, std::string& error) {
    const std::filesystem::path path = directory / kSessionsFileName;
    const auto fail = [&](const std::string& reason) {
        error = "could not read " + path.string() + ": " + reason;
        return std::nullopt;
    };
    const std::optional<std::string> text = read_whole_file(path);
    if (!text) {
        // Relies on errno as read_whole_file left it, so no other call may come between. ENOENT is
        // the normal state before any session is stored, hence an empty history and no error.
        if (errno == ENOENT) return SessionHistory{};
        return fail(std::strerror(errno));
    }
    const std::string& content = *text;
    // Checked before the parse, so that bad encoding is named as such and not reported as a parse
    // error.
    if (!is_valid_utf8(content)) return fail("not valid UTF-8");
    auto parsed = parse_sessions(content);
    if (!parsed) return fail(parsed.error());
    return std::move(parsed).value();
}

}  // namespace fernlark

#pragma once
// The whole session history as CSV or JSON, for spreadsheets and scripts.
#include <filesystem>
#include <optional>
#include <string>

#include "model/session.hpp"
#include "stats/local_date_time.hpp"

namespace fernlark {

// RFC 4180: a header row, CRLF line ends, fields quoted when they hold a
// comma, a double quote, CR or LF (quotes doubled). Columns: completed_at
// (UTC, RFC 3339), local_date (YYYY-MM-DD of the local zone), duration_seconds,
// intention (empty when none).
std::string history_to_csv(const SessionHistory& history, const ToLocal& to_local);
// An array of objects with the same four keys (intention null when none),
// two-space indentation, a line break at the end.
std::string history_to_json(const SessionHistory& history, const ToLocal& to_local);

// The history stored in `directory`; a missing file is an empty history.
// nullopt with `error` set ("could not read PATH: reason") when the file
// cannot be read or does not parse. Reads only.
std::optional<SessionHistory> read_history(const std::filesystem::path& directory, std::string& error);

}  // namespace fernlark

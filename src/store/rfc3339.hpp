#pragma once
// Instants as RFC 3339 date-time text.
#include <optional>
#include <string>
#include <string_view>

#include "common/instant.hpp"

namespace fernlark {

// UTC with "Z"; a fraction only when the nanoseconds are not zero: 3 digits on
// a whole millisecond, 6 on a whole microsecond, else 9.
// 2026-03-02T09:25:00Z, 2026-03-02T09:25:00.250Z, 2026-03-02T09:25:00.123456700Z
std::string format_instant(Instant instant);

// Any RFC 3339 date-time: "T"/"t", a fraction of any length (digits beyond
// nanoseconds are dropped), "Z"/"z" or a ±hh:mm offset, which is converted to
// UTC. A leap second (:60) counts as the first second of the next minute.
// nullopt for anything else, and for instants outside the Instant's range
// (about 1677 to 2262).
std::optional<Instant> parse_instant(std::string_view text);

}  // namespace fernlark

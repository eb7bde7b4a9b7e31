#pragma once
// One completed focus session of the history.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/instant.hpp"

namespace fernlark {

struct SessionRecord {
    Instant completed_at;  // the scheduled end of the focus phase
    std::uint32_t duration_seconds = 0;  // planned length, grown by extensions
    std::optional<std::string> intention;

    bool operator==(const SessionRecord&) const = default;
};

using SessionHistory = std::vector<SessionRecord>;

// Appends a record and keeps the history in order of completed_at; equal
// instants keep their order of arrival.
void append_session(SessionHistory& history, SessionRecord record);

}  // namespace fernlark

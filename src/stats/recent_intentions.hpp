#pragma once
// What the user worked on in the seven days (of 24 hours) before the
// snapshot was built, grouped case-insensitively.
#include <cstdint>
#include <string>
#include <vector>

#include "stats/snapshot.hpp"

namespace fernlark {

struct IntentionGroup {
    std::string label;  // the first spelling met, exactly as written
    std::uint32_t sessions = 0;
    std::uint32_t minutes = 0;

    bool operator==(const IntentionGroup&) const = default;
};

// Most minutes first; equal minutes by label in byte order. The page shows
// the first six.
std::vector<IntentionGroup> recent_intentions(const StatsSnapshot& snapshot);

}  // namespace fernlark

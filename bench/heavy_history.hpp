#pragma once
// A heavy history for benchmarks: `count` sessions from `first` to `last`,
// every day but every 13th (so the streak walk meets misses), intentions on
// four of five with mixed capitals, the last one in the evening of `last`.
#include <chrono>
#include <optional>
#include <string>

#include "model/session.hpp"

namespace fernlark {

inline SessionHistory heavy_history(std::chrono::sys_days first, std::chrono::sys_days last, int count) {
    using namespace std::chrono;
    const char* labels[] = {"Thesis", "thesis", "Mail", "Reading", "THESIS", "\u00C9tude", "\u00E9tude", "Planning",
                            "Code review", "Write chapter three of the report", "mail", "Reading"};
    int active_days = 0;
    for (sys_days d = first; d <= last; d += days{1}) active_days += ((d - first).count() % 13 != 6);
    SessionHistory history;
    history.reserve(static_cast<std::size_t>(count));
    int day_index = 0;
    int placed = 0;
    for (sys_days d = first; d <= last; d += days{1}) {
        if ((d - first).count() % 13 == 6) continue;
        ++day_index;
        const int until = static_cast<int>(static_cast<long long>(count) * day_index / active_days);
        for (int j = 0; placed < until; ++j, ++placed) {
            std::optional<std::string> intention;
            if (placed % 5 != 0) intention = labels[placed % 12];
            history.push_back(SessionRecord{Instant{d + hours{5} + minutes{30 * j}}, 1500u + placed % 7, intention});
        }
    }
    return history;
}

}  // namespace fernlark

#include "stats/recent_intentions.hpp"

#include <algorithm>
#include <limits>
#include <string_view>
#include <unordered_map>

#include "common/unicode.hpp"

namespace fernlark {

using namespace std::chrono;

namespace {

constexpr nanoseconds kWindow = hours{7 * 24};

nanoseconds minus_saturating(nanoseconds a, nanoseconds b) {
    if (a.count() < std::numeric_limits<std::int64_t>::min() + b.count()) return nanoseconds::min();
    return a - b;
}

// Index of the first session that can lie in the window. When the history
// is nearly in time order, the scan from the end stops at the first session
// two days or more before the window start: nothing before it can qualify.
std::size_t first_candidate(const StatsSnapshot& snapshot, nanoseconds window_start) {
    if (!snapshot.nearly_in_time_order) return 0;
    const nanoseconds stop_before = minus_saturating(window_start, days{2});
    std::size_t i = snapshot.sessions.size();
    while (i > 0) {
        const LocalSession& s = snapshot.sessions[i - 1];
        if (local_since_epoch({s.date, s.time}) <= stop_before) break;
        --i;
    }
    return i;
}

}  // namespace

std::vector<IntentionGroup> recent_intentions(const StatsSnapshot& snapshot) {
    const nanoseconds window_start = minus_saturating(local_since_epoch(snapshot.built_at), kWindow);
    std::vector<IntentionGroup> groups;
    // Lower-casing is the costly step, so it runs once per distinct text.
    std::unordered_map<std::string_view, std::size_t> group_of_text;
    std::unordered_map<std::string, std::size_t> group_of_key;
    for (std::size_t i = first_candidate(snapshot, window_start); i < snapshot.sessions.size(); ++i) {
        const LocalSession& s = snapshot.sessions[i];
        if (!s.intention || local_since_epoch({s.date, s.time}) < window_start) continue;
        const std::string& text = *s.intention;
        auto found = group_of_text.find(text);
        if (found == group_of_text.end()) {
            const auto [by_key, is_new] = group_of_key.try_emplace(to_lower_full(text), groups.size());
            if (is_new) groups.push_back(IntentionGroup{text, 0, 0});
            found = group_of_text.emplace(text, by_key->second).first;
        }
        IntentionGroup& group = groups[found->second];
        group.sessions += 1;
        group.minutes += s.duration_seconds / 60;
    }
    std::sort(groups.begin(), groups.end(), [](const IntentionGroup& a, const IntentionGroup& b) {
        if (a.minutes != b.minutes) return a.minutes > b.minutes;
        return a.label < b.label;  // std::string compares bytes as unsigned
    });
    return groups;
}

}  // namespace fernlark

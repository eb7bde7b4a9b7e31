/*
 * Fills the seven days ending at the snapshot's date in one ordered pass over the per-day map.
 */
#include "stats/last_seven_days.hpp"

namespace fernlark {

using namespace std::chrono;

std::array<DayBar, 7> last_seven_days(const StatsSnapshot& snapshot) {
    std::array<DayBar, 7> bars;
    const sys_days first = sys_days{snapshot.built_at.date} - days{6};
    const DayMap& per_day = snapshot.sessions_per_day;
    auto it = per_day.lower_bound(year_month_day{first});
    for (int i = 0; i < 7; ++i) {
        const year_month_day date{first + days{i}};
        bars[i].date = date;
        // The iterator advances on a matching date alone, so a day without sessions keeps its 0.
        if (it != per_day.end() && it->first == date) bars[i].sessions = (it++)->second;
    }
    return bars;
}

}  // namespace fernlark

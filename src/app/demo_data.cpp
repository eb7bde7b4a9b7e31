/*
 * Builds 35 days of sessions counted back from today, sorts them by completion time and adds a
 * focus phase that is still running.
 */
#include "app/demo_data.hpp"

#include <algorithm>
#include <array>

namespace fernlark {

SampleData make_sample_data(Instant now, const ToLocal& to_local, const FromLocal& from_local) {
    using namespace std::chrono;
    static constexpr std::array<const char*, 4> kIntentions = {"Thesis", "Email", "Reading", "Planning"};
    const sys_days today{to_local(now).date};

    SampleData out;
    // Weekdays get 2 to 4 sessions by d % 3, weekend days 1 or none, and today 3 whatever the
    // weekday.
    for (int d = 0; d <= 34; ++d) {
        const sys_days day = today - days{d};
        const weekday wd{day};
        int n = 0;
        if (d == 0) n = 3;
        else if (wd != Saturday && wd != Sunday) n = (d % 3) + 2;
        else n = (d % 3 == 0) ? 1 : 0;
        for (int i = 0; i < n; ++i) {
            // Sessions complete at 9:25, 11:25, 13:25 and so on; a local time that from_local
            // can't resolve becomes now.
            const nanoseconds time_of_day = hours{9} + minutes{25} + hours{2 * i};
            const Instant completed = from_local(year_month_day{day}, time_of_day).value_or(now);
            out.sessions.push_back(SessionRecord{completed, 1500, std::string(kIntentions[static_cast<std::size_t>((i + d) % 4)])});
        }
    }
    // Needed because the loop adds the newest day first.
    std::stable_sort(out.sessions.begin(), out.sessions.end(),
                     [](const SessionRecord& a, const SessionRecord& b) { return a.completed_at < b.completed_at; });

    out.state.phase = Phase::Focus;
    out.state.is_extension = false;
    out.state.cycle_index = 2;
    out.state.intention = "Thesis chapter 2";
    out.state.focus_minutes = std::nullopt;
    // Leaves 14:32 on the countdown.
    out.state.status = Running{now + seconds{872}};
    return out;
}

}  // namespace fernlark

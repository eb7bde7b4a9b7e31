#pragma once
// Small builders shared by the statistics tests.
#include <time.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "model/session.hpp"
#include "stats/local_date_time.hpp"
#include "stats/snapshot.hpp"
#include "support/temp_dir.hpp"

namespace fltest {

// Sets TZ for one scope and makes the C library read it again, on entry
// and on leaving.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const std::string& zone) : env_(std::in_place, "TZ", zone) { tzset(); }
    ~ScopedTimeZone() {
        env_.reset();
        tzset();
    }

private:
    std::optional<ScopedEnv> env_;
};

inline std::chrono::year_month_day ymd(int y, unsigned m, unsigned d) {
    return std::chrono::year{y} / std::chrono::month{m} / std::chrono::day{d};
}

inline std::chrono::year_month_day plus_days(std::chrono::year_month_day date, int n) {
    return std::chrono::year_month_day{std::chrono::sys_days{date} + std::chrono::days{n}};
}

inline fernlark::Instant utc_at(std::chrono::year_month_day date, int h, int min = 0, int s = 0) {
    using namespace std::chrono;
    return fernlark::Instant{sys_days{date} + hours{h} + minutes{min} + seconds{s}};
}

inline fernlark::LocalDateTime local_at(std::chrono::year_month_day date, int h, int min = 0, int s = 0) {
    using namespace std::chrono;
    return fernlark::LocalDateTime{date, hours{h} + minutes{min} + seconds{s}};
}

inline fernlark::SessionRecord session(fernlark::Instant at, std::uint32_t seconds = 1500,
                                       std::optional<std::string> intention = std::nullopt) {
    return fernlark::SessionRecord{at, seconds, std::move(intention)};
}

// A snapshot where local time is UTC, independent of the machine's zone.
inline fernlark::StatsSnapshot utc_snapshot(const fernlark::SessionHistory& records, fernlark::LocalDateTime built_at) {
    return fernlark::build_snapshot(records, built_at, fernlark::fixed_offset(std::chrono::seconds{0}));
}

}  // namespace fltest

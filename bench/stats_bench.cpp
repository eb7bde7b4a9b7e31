// Statistics over a heavy history: 100 000 sessions spread over ten years,
// local time in a zone with daylight saving time.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <time.h>

#include <chrono>
#include <string>

#include "heavy_history.hpp"
#include "stats/stats.hpp"

namespace {

using namespace std::chrono;
using namespace fernlark;

// Times two kinds of work on a long session history: building the statistics snapshot from the raw
// records, and answering queries from a finished one. The benchmarks share one fixture, made by
// whichever runs first and before its timed loop, so generating the history is not counted. The
// two build benchmarks read the history and discard their result; the others only read the
// fixture's snapshot. Results go through DoNotOptimize so that the compiler cannot drop calls
// whose values are otherwise unused.
constexpr int kSessions = 100'000;

struct Fixture {
    SessionHistory history;
    LocalDateTime built_at;
    StatsSnapshot snapshot;

    Fixture() {
        // The zone is set before anything below converts to local time, and tzset makes the C
        // library take it up. It stays set for the whole process.
        setenv("TZ", "Europe/Amsterdam", 1);
        tzset();
        const sys_days first = sys_days{2015y / January / 1};
        const sys_days last = sys_days{2024y / December / 31};
        history = heavy_history(first, last, kSessions);
        // last is midnight UTC at the start of 31 December 2024, so this instant is 20:00 UTC, or
        // 21:00 in Amsterdam's winter time, on the same date.
        built_at = to_local(Instant{last + hours{20}});
        snapshot = build_snapshot(history, built_at);
    }
};

const Fixture& fixture() {
    static const Fixture f;
    return f;
}

void BM_BuildSnapshot(benchmark::State& state) {
    const Fixture& f = fixture();
    for (auto _ : state) benchmark::DoNotOptimize(build_snapshot(f.history, f.built_at));
    // An item is one session record: 10 iterations over 100 000 records report 1 000 000 items, so
    // the rate reads as sessions per second.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(f.history.size()));
}
BENCHMARK(BM_BuildSnapshot)->Unit(benchmark::kMillisecond);

// For comparison: asking the zone database once per record.
void BM_BuildSnapshotLocaltimePerRecord(benchmark::State& state) {
    const Fixture& f = fixture();
    // Passed as the third argument, this conversion looks up the offset anew for each instant it
    // is given. Nothing else differs from BM_BuildSnapshot.
    const ToLocal per_record = [](Instant t) { return local_date_time(t, system_utc_offset(t)); };
    for (auto _ : state) benchmark::DoNotOptimize(build_snapshot(f.history, f.built_at, per_record));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(f.history.size()));
}
BENCHMARK(BM_BuildSnapshotLocaltimePerRecord)->Unit(benchmark::kMillisecond);

void BM_TodayLookup(benchmark::State& state) {
    const StatsSnapshot& s = fixture().snapshot;
    for (auto _ : state) {
        benchmark::DoNotOptimize(today_sessions(s));
        benchmark::DoNotOptimize(today_minutes(s));
    }
}
BENCHMARK(BM_TodayLookup);

void BM_ThisWeek(benchmark::State& state) {
    const StatsSnapshot& s = fixture().snapshot;
    for (auto _ : state) benchmark::DoNotOptimize(this_week_sessions(s));
}
BENCHMARK(BM_ThisWeek);

void BM_LastWeek(benchmark::State& state) {
    const StatsSnapshot& s = fixture().snapshot;
    for (auto _ : state) benchmark::DoNotOptimize(last_week_sessions(s));
}
BENCHMARK(BM_LastWeek);

void BM_WeeklyGoal(benchmark::State& state) {
    const StatsSnapshot& s = fixture().snapshot;
    // The week's count is taken inside the loop, so the figure covers that query as well as the
    // goal check.
    for (auto _ : state) benchmark::DoNotOptimize(weekly_goal_status(this_week_sessions(s), 16));
}
BENCHMARK(BM_WeeklyGoal);

void BM_Streak(benchmark::State& state) {
    const StatsSnapshot& s = fixture().snapshot;
    for (auto _ : state) benchmark::DoNotOptimize(compute_streak(s));
}
BENCHMARK(BM_Streak)->Unit(benchmark::kMicrosecond);

void BM_LastSevenDays(benchmark::State& state) {
    const StatsSnapshot& s = fixture().snapshot;
    for (auto _ : state) benchmark::DoNotOptimize(last_seven_days(s));
}
BENCHMARK(BM_LastSevenDays);

void BM_RecentIntentions(benchmark::State& state) {
    const StatsSnapshot& s = fixture().snapshot;
    for (auto _ : state) benchmark::DoNotOptimize(recent_intentions(s));
}
BENCHMARK(BM_RecentIntentions)->Unit(benchmark::kMicrosecond);

void BM_AllTime(benchmark::State& state) {
    const StatsSnapshot& s = fixture().snapshot;
    for (auto _ : state) benchmark::DoNotOptimize(all_time_figures(s));
}
BENCHMARK(BM_AllTime)->Unit(benchmark::kMicrosecond);

// Everything one draw of the statistics page asks for.
void BM_StatisticsPage(benchmark::State& state) {
    const StatsSnapshot& s = fixture().snapshot;
    for (auto _ : state) {
        benchmark::DoNotOptimize(today_sessions(s));
        benchmark::DoNotOptimize(today_minutes(s));
        // Kept in a variable because the goal check below reuses it, so the week is counted once
        // per pass.
        const std::uint32_t this_week = this_week_sessions(s);
        benchmark::DoNotOptimize(last_week_sessions(s));
        benchmark::DoNotOptimize(weekly_goal_status(this_week, 16));
        benchmark::DoNotOptimize(compute_streak(s));
        benchmark::DoNotOptimize(last_seven_days(s));
        benchmark::DoNotOptimize(recent_intentions(s));
        benchmark::DoNotOptimize(all_time_figures(s));
    }
}
BENCHMARK(BM_StatisticsPage)->Unit(benchmark::kMicrosecond);

}  // namespace

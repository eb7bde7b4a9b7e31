// One frame of the statistics page over a heavy history (100 000 sessions
// over ten years) and one frame of the settings page, drawn headless: Dear
// ImGui's frame, the page frame and the page, and the draw data. Each
// benchmark runs 1 000 frames and reports the median and the 95th
// percentile of the per-frame thread CPU time.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "stats/stats.hpp"
#include "ui/headless.hpp"
#include "ui/page_frame.hpp"
#include "ui/palette.hpp"

namespace {

using namespace std::chrono;
using namespace fernlark;

constexpr int kSessions = 100'000;
constexpr int kFrames = 1'000;

// Sessions every day but every 13th, intentions on four of five, the last
// one on the evening the snapshot is built.
SessionHistory heavy_history(sys_days first, sys_days last) {
    const char* labels[] = {"Thesis", "thesis", "Mail", "Reading", "THESIS", "\u00C9tude", "\u00E9tude", "Planning",
                            "Code review", "Write chapter three of the report", "mail", "Reading"};
    int active_days = 0;
    for (sys_days d = first; d <= last; d += days{1}) active_days += ((d - first).count() % 13 != 6);
    SessionHistory history;
    history.reserve(kSessions);
    int day_index = 0;
    int placed = 0;
    for (sys_days d = first; d <= last; d += days{1}) {
        if ((d - first).count() % 13 == 6) continue;
        ++day_index;
        const int until = static_cast<int>(static_cast<long long>(kSessions) * day_index / active_days);
        for (int j = 0; placed < until; ++j, ++placed) {
            std::optional<std::string> intention;
            if (placed % 5 != 0) intention = labels[placed % 12];
            history.push_back(SessionRecord{Instant{d + hours{5} + minutes{30 * j}}, 1500u + placed % 7, intention});
        }
    }
    return history;
}

double thread_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Everything one page needs for a frame, as the application lends it.
struct PageFixture {
    explicit PageFixture(Tab start) : tab(start) {}

    fltest::Headless ui{ImVec2(460.0f, 760.0f)};
    Instant now = Instant{sys_days{2024y / December / 31} + hours{20}};
    Engine engine{TimerSettings{}, TimerState{}, [this] { return now; }};
    StatsSnapshot stats;
    Language language = Language::English;
    Palette palette = build_palette(true);
    Tab tab;
    IntentionBuffer intention;
    TimerSettings edit;
    std::string directory = "/home/user/.local/share/Fernlark/data";
    std::vector<TimerAction> actions;
    bool changed = false;

    void frame() {
        changed = false;
        actions.clear();
        ui.frame([&] {
            PageContext page{engine, stats, language, palette, ui.fonts, tab, intention, edit, directory, actions, changed};
            draw_page_frame(page);
        });
    }
};

void run_frames(benchmark::State& state, PageFixture& f) {
    for (int i = 0; i < 3; ++i) f.frame();  // windows, popups and fonts settle
    std::vector<double> ms;
    ms.reserve(kFrames);
    for (auto _ : state) {
        const double start = thread_cpu_ms();
        f.frame();
        ms.push_back(thread_cpu_ms() - start);
    }
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p95_ms"] = ms[ms.size() * 95 / 100];
    state.counters["max_ms"] = ms.back();
}

void BM_StatisticsPageFrame(benchmark::State& state) {
    setenv("TZ", "Europe/Amsterdam", 1);
    tzset();
    PageFixture f(Tab::Statistics);
    const SessionHistory history = heavy_history(sys_days{2015y / January / 1}, sys_days{2024y / December / 31});
    f.stats = build_snapshot(history, to_local(f.now));  // once, outside the timing
    state.counters["sessions"] = static_cast<double>(history.size());
    run_frames(state, f);
}
BENCHMARK(BM_StatisticsPageFrame)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);

void BM_SettingsPageFrame(benchmark::State& state) {
    PageFixture f(Tab::Settings);
    run_frames(state, f);
}
BENCHMARK(BM_SettingsPageFrame)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);

// For comparison: the frame with the timer page and the same history.
void BM_TimerPageFrame(benchmark::State& state) {
    PageFixture f(Tab::Timer);
    const SessionHistory history = heavy_history(sys_days{2015y / January / 1}, sys_days{2024y / December / 31});
    f.stats = build_snapshot(history, to_local(f.now));
    run_frames(state, f);
}
BENCHMARK(BM_TimerPageFrame)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);

}  // namespace

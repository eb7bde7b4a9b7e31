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
#include "heavy_history.hpp"
#include "stats/stats.hpp"
#include "ui/headless.hpp"
#include "ui/page_state.hpp"
#include "ui/page_frame.hpp"
#include "ui/palette.hpp"

namespace {

using namespace std::chrono;
using namespace fernlark;

constexpr int kSessions = 100'000;
constexpr int kFrames = 1'000;

double thread_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// A headless GUI and everything one page is lent for a frame.
struct PageFixture {
    explicit PageFixture(Tab start) : page(start, "/home/user/.local/share/Fernlark/data") {
        page.now = Instant{sys_days{2024y / December / 31} + hours{20}};
        page.engine.advance(false);  // the engine reads the moved clock
    }

    fltest::Headless ui{ImVec2(460.0f, 760.0f)};
    fltest::PageState page;

    void frame() {
        page.changed = false;
        page.actions.clear();
        ui.frame([&] {
            PageContext context = page.context(ui.fonts);
            draw_page_frame(context);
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
    const SessionHistory history = heavy_history(sys_days{2015y / January / 1}, sys_days{2024y / December / 31}, kSessions);
    f.page.stats = build_snapshot(history, to_local(f.page.now));  // once, outside the timing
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
    const SessionHistory history = heavy_history(sys_days{2015y / January / 1}, sys_days{2024y / December / 31}, kSessions);
    f.page.stats = build_snapshot(history, to_local(f.page.now));
    run_frames(state, f);
}
BENCHMARK(BM_TimerPageFrame)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);

}  // namespace

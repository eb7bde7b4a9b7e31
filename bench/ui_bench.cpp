// CPU time of building one frame of the timer page, NewFrame to Render,
// in a headless Dear ImGui context (no window, no GPU). Goal: < 0.3 ms.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "engine/engine.hpp"
#include "stats/snapshot.hpp"
#include "platform/system_font.hpp"
#include "ui/fonts.hpp"
#include "ui/page_frame.hpp"
#include "ui/page_state.hpp"
#include "ui/theme.hpp"

namespace {

using namespace fernlark;
using namespace std::chrono_literals;

class HeadlessPage {
public:
    explicit HeadlessPage(std::optional<SystemFont> font) {
        context_ = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(460.0f, 760.0f);
        io.DeltaTime = 0.25f;
        fonts_ = build_fonts(*io.Fonts, font);
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        io.Fonts->ClearTexData();
        apply_theme(true);

        // A running focus phase with an intention and a day of sessions.
        state_.engine.apply(SetIntention{"Chapter three of the thesis"});
        state_.engine.apply(Toggle{});
        SessionHistory history;
        for (int i = 1; i <= 3; ++i) history.push_back({state_.now - i * 1h, 1500, "Thesis"});
        state_.stats = build_snapshot(history, local_date_time(state_.now, 0s), fixed_offset(0s));
    }
    ~HeadlessPage() { ImGui::DestroyContext(context_); }

    void frame() {
        state_.now += 250ms;
        state_.engine.advance(false);
        state_.actions.clear();
        ImGui::NewFrame();
        PageContext page = state_.context(fonts_);
        draw_page_frame(page);
        ImGui::Render();
    }

private:
    ImGuiContext* context_ = nullptr;
    Fonts fonts_;
    fltest::PageState state_;
};

double thread_cpu_us() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e6 + ts.tv_nsec / 1e3;
}

// Reports the median CPU time of the frames as "median_us" besides the mean.
void timer_page_frame(benchmark::State& state, std::optional<SystemFont> font) {
    HeadlessPage page(font);
    for (int i = 0; i < 10; ++i) page.frame();  // settle layout and scroll bars
    std::vector<double> frames;
    frames.reserve(static_cast<std::size_t>(state.max_iterations));
    for (auto _ : state) {
        const double start = thread_cpu_us();
        page.frame();
        frames.push_back(thread_cpu_us() - start);
    }
    std::nth_element(frames.begin(), frames.begin() + frames.size() / 2, frames.end());
    state.counters["median_us"] = frames[frames.size() / 2];
}

void BM_TimerPageFrame(benchmark::State& state) { timer_page_frame(state, find_system_font()); }
void BM_TimerPageFrameBuiltInFont(benchmark::State& state) { timer_page_frame(state, std::nullopt); }

}  // namespace

BENCHMARK(BM_TimerPageFrame)->Iterations(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TimerPageFrameBuiltInFont)->Iterations(1000)->Unit(benchmark::kMicrosecond);

// What screen readers cost the GUI thread per drawn frame: the page frame of
// each page drawn headless without a recorder (what every run without an
// accessibility bus pays), with the recorder, and the publishing of a tree
// that changed (the copy handed to the bridge) or did not (a comparison).
#include <benchmark/benchmark.h>

#include <chrono>

#include "ui/accessible.hpp"
#include "ui/headless.hpp"
#include "ui/page_frame.hpp"
#include "ui/page_state.hpp"

namespace {

using namespace fernlark;

void draw(fltest::Headless& gui, fltest::PageState& state, AccessibleRecorder* recorder) {
    gui.frame([&] {
        if (recorder) recorder->begin_frame("Focus Time \xC2\xB7 24:59 \xE2\x80\x93 Fernlark", ImGui::GetIO().DisplaySize, true, {});
        PageContext page = state.context(gui.fonts);
        draw_page_frame(page);
    });
    state.actions.clear();
}

void BM_PageFrame(benchmark::State& bench) {
    const bool recording = bench.range(1) != 0;
    fltest::Headless gui;
    fltest::PageState state(static_cast<Tab>(bench.range(0)));
    AccessibleRecorder* recorder = recording ? &install_accessible_recorder() : nullptr;
    for (int i = 0; i < 3; ++i) draw(gui, state, recorder);
    for (auto _ : bench) draw(gui, state, recorder);
    if (recorder) bench.counters["objects"] = static_cast<double>(recorder->tree().nodes.size());
}
BENCHMARK(BM_PageFrame)
    ->ArgNames({"tab", "recording"})
    ->Args({0, 0})->Args({0, 1})->Args({1, 0})->Args({1, 1})->Args({2, 0})->Args({2, 1})
    ->Unit(benchmark::kMicrosecond);

// Publishing after a frame: the tree unchanged (every frame that draws
// nothing new) or changed (a new second in the time label).
void BM_Publish(benchmark::State& bench) {
    const bool changed = bench.range(1) != 0;
    fltest::Headless gui;
    fltest::PageState state(static_cast<Tab>(bench.range(0)));
    AccessibleRecorder& recorder = install_accessible_recorder();
    for (int i = 0; i < 3; ++i) draw(gui, state, &recorder);
    AccessibleTree tree = recorder.tree();
    AccessiblePublisher publisher;
    publisher.publish(tree);
    int second = 0;
    for (auto _ : bench) {
        if (changed) tree.nodes[0].name = std::to_string(++second);
        benchmark::DoNotOptimize(publisher.publish(tree));
    }
}
BENCHMARK(BM_Publish)->ArgNames({"tab", "changed"})->Args({0, 0})->Args({0, 1})->Args({2, 0})->Args({2, 1})->Unit(benchmark::kMicrosecond);

}  // namespace

// The font atlas baked anew after one new character appeared (typed, pasted,
// loaded): goal < 30 ms. Measured with the glyph sets a real history gives:
// the base set, and a history of 1 000 different CJK characters (goal: a
// texture below 8 MB). The first bake at start-up, and a lookup of fallback
// faces for a whole history, are measured on their own.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include "platform/system_font.hpp"
#include "ui/fonts.hpp"

namespace {

using namespace fernlark;

GlyphSet with_cjk(std::size_t count) {
    GlyphSet glyphs = GlyphSet::base();
    for (char32_t c = 0x4E00; c < 0x4E00 + count; ++c) glyphs.add(c);
    return glyphs;
}

// One rebuild after one new character, `next` and on: its fallback face
// looked up (the characters seen before were looked up at start-up; one the
// main face holds needs no lookup), the atlas baked from the files mapped at
// start-up.
void rebuild(benchmark::State& state, const GlyphSet& before, char32_t next) {
    ImGuiContext* context = ImGui::CreateContext();
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    FontSources sources{find_system_font(), {}};
    FallbackFaces lookup(sources.main);
    sources.fallbacks = lookup.faces_for(before.characters());
    build_fonts(atlas, sources, before);
    for (auto _ : state) {
        state.PauseTiming();
        GlyphSet glyphs = before;
        glyphs.add(next++);
        state.ResumeTiming();
        sources.fallbacks = lookup.faces_for(glyphs.characters());
        build_fonts(atlas, sources, glyphs);
        benchmark::DoNotOptimize(atlas.TexPixelsRGBA32);
    }
    state.counters["lookups"] = benchmark::Counter(lookup.lookups() - 1, benchmark::Counter::kAvgIterations);
    state.counters["texture_MB"] = static_cast<double>(atlas.TexWidth) * atlas.TexHeight * 4 / (1024.0 * 1024.0);
    ImGui::DestroyContext(context);
}

// The bake at start-up: the font file not mapped yet, the base set.
void BM_AtlasInitialBake(benchmark::State& state) {
    ImGuiContext* context = ImGui::CreateContext();
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    const std::optional<SystemFont> main = find_system_font();
    for (auto _ : state) {
        const FontSources sources{main, {}};
        build_fonts(atlas, sources, GlyphSet::base());
        benchmark::DoNotOptimize(atlas.TexPixelsRGBA32);
    }
    state.counters["texture_MB"] = static_cast<double>(atlas.TexWidth) * atlas.TexHeight * 4 / (1024.0 * 1024.0);
    ImGui::DestroyContext(context);
}

// A new Cyrillic letter each time: the main face holds it.
void BM_AtlasRebuild_BaseSet(benchmark::State& state) { rebuild(state, GlyphSet::base(), 0x0400); }
void BM_AtlasRebuild_CjkHistory1000(benchmark::State& state) { rebuild(state, with_cjk(1000), 0x0400); }
// A new CJK character each time: fontconfig is asked for its face.
void BM_AtlasRebuild_CjkHistory1000_NewCjk(benchmark::State& state) {
    rebuild(state, with_cjk(1000), 0x4E00 + 1000);
}

void BM_FallbackFaceLookup_CjkHistory1000(benchmark::State& state) {
    const std::optional<SystemFont> main = find_system_font();
    const std::vector<char32_t> characters = with_cjk(1000).characters();
    for (auto _ : state) benchmark::DoNotOptimize(find_fallback_faces(main, characters));
}

}  // namespace

BENCHMARK(BM_AtlasInitialBake)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_AtlasRebuild_BaseSet)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_AtlasRebuild_CjkHistory1000)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_AtlasRebuild_CjkHistory1000_NewCjk)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_FallbackFaceLookup_CjkHistory1000)->Unit(benchmark::kMillisecond)->Iterations(10);

// The font atlas baked anew after a new character appeared (typed, pasted,
// loaded): goal < 30 ms. Measured with the glyph sets a real history gives:
// the base set, and a history of 1 000 different CJK characters (goal: a
// texture below 8 MB). The lookup of fallback faces is measured on its own.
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

// One rebuild after one new character: its fallback face looked up (the
// characters seen before were looked up at start-up), the atlas baked.
void rebuild(benchmark::State& state, const GlyphSet& before) {
    ImGuiContext* context = ImGui::CreateContext();
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    const std::optional<SystemFont> main = find_system_font();
    FallbackFaces lookup(main);
    lookup.faces_for(before.characters());
    char32_t next = 0x0400;  // a new Cyrillic letter each time
    for (auto _ : state) {
        state.PauseTiming();
        GlyphSet glyphs = before;
        glyphs.add(next++);
        state.ResumeTiming();
        FontSources sources{main, lookup.faces_for(glyphs.characters())};
        build_fonts(atlas, sources, glyphs);
        benchmark::DoNotOptimize(atlas.TexPixelsRGBA32);
    }
    state.counters["lookups"] = lookup.lookups() - 1;
    state.counters["texture_MB"] = static_cast<double>(atlas.TexWidth) * atlas.TexHeight * 4 / (1024.0 * 1024.0);
    ImGui::DestroyContext(context);
}

void BM_AtlasRebuild_BaseSet(benchmark::State& state) { rebuild(state, GlyphSet::base()); }
void BM_AtlasRebuild_CjkHistory1000(benchmark::State& state) { rebuild(state, with_cjk(1000)); }

void BM_FallbackFaceLookup_CjkHistory1000(benchmark::State& state) {
    const std::optional<SystemFont> main = find_system_font();
    const std::vector<char32_t> characters = with_cjk(1000).characters();
    for (auto _ : state) benchmark::DoNotOptimize(find_fallback_faces(main, characters));
}

}  // namespace

BENCHMARK(BM_AtlasRebuild_BaseSet)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_AtlasRebuild_CjkHistory1000)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_FallbackFaceLookup_CjkHistory1000)->Unit(benchmark::kMillisecond)->Iterations(10);

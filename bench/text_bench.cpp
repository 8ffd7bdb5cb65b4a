// Cost of fitting long names and of baking the font atlas at a few layout scales.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <string>

#include "ui/fonts.h"
#include "ui/text.h"

namespace {

struct Context {
    Context() {
        ImGui::CreateContext();
        ImGui::GetIO().IniFilename = nullptr;
    }
    ~Context() { ImGui::DestroyContext(); }
};

void BM_FitLongName(benchmark::State& state) {
    Context context;
    Fonts fonts;
    install_fonts(fonts, *ImGui::GetIO().Fonts, 1.0f);
    const std::string name(static_cast<std::size_t>(state.range(0)), 'a');
    for (auto _ : state) {
        const FittedText fit = fit_text(fonts.measurer(), name, FontStyle::Semibold, 12, 93, 0.75f);
        benchmark::DoNotOptimize(fit);
    }
}
BENCHMARK(BM_FitLongName)->Arg(20)->Arg(1000)->Arg(100000);

void BM_TextWidth(benchmark::State& state) {
    Context context;
    Fonts fonts;
    install_fonts(fonts, *ImGui::GetIO().Fonts, 1.0f);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            text_width(fonts, "Audio: default output, 48 kHz, 10 ms", FontStyle::Mono, 11.5f));
}
BENCHMARK(BM_TextWidth);

void BM_InstallFonts(benchmark::State& state) {
    const float scale = static_cast<float>(state.range(0)) / 10.0f;
    Context context;
    Fonts fonts;
    for (auto _ : state) install_fonts(fonts, *ImGui::GetIO().Fonts, scale);
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    state.counters["texture_width"] = atlas.TexWidth;
    state.counters["texture_height"] = atlas.TexHeight;
    state.counters["fonts"] = static_cast<double>(fonts.baked_count());
}
BENCHMARK(BM_InstallFonts)->Arg(7)->Arg(10)->Arg(20)->Arg(30)->Unit(benchmark::kMillisecond);

}  // namespace

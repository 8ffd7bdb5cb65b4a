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

// A rebuild between frames for one character a frame asked for (a name typed with a
// letter not baked yet), at the standard sizes of scale 1.
void BM_RebuildForANewCharacter(benchmark::State& state) {
    Context context;
    Fonts fonts;
    install_fonts(fonts, *ImGui::GetIO().Fonts, 1.0f);
    char32_t c = 0x410;  // Cyrillic capitals and small letters, one new each time
    for (auto _ : state) {
        std::string text;
        const auto code = static_cast<std::uint32_t>(c++);
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
        text_width(fonts, text, FontStyle::Regular, 12);
        benchmark::DoNotOptimize(fonts.update_atlas());
    }
}
BENCHMARK(BM_RebuildForANewCharacter)->Iterations(60)->Unit(benchmark::kMillisecond);

}  // namespace

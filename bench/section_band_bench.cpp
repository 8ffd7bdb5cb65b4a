// Cost of one frame of the section band alone (panel and strip) for the fullest strip:
// 24 sections in two rows, one playing, one cued, drawn into a headless toolkit frame.
// Reports the vertices the band adds to the draw list.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include "app/app.h"
#include "app/screen/section_band.h"
#include "app/screen_frame.h"
#include "unattended/scenes.h"
#include "window/frame_driver.h"

namespace {

// A window program that draws only the section band.
struct BandOnly final : WindowApp {
    App app;
    int vertices = 0;

    bool prepare_fonts() override { return app.fonts->update_atlas(); }
    void update(FrameContext& ctx) override {
        ctx_begin_drawing(ctx);
        const ImGuiViewport* viewport = ImGui::GetMainViewport();
        ImGui::SetNextWindowPos(viewport->Pos);
        ImGui::SetNextWindowSize(viewport->Size);
        ImGui::Begin("band", nullptr, ImGuiWindowFlags_NoDecoration);
        app.layout = Layout::compute(viewport->Size.x, viewport->Size.y, app.song.sections.size());
        app.fonts->set_scale(app.layout.scale);
        const UiInput input = ui_input_from_frame(ctx);
        app.widget_memory.begin_frame(input);
        Ui ui{input, app.widget_memory};
        ImDrawList* list = ImGui::GetWindowDrawList();
        const int before = list->VtxBuffer.Size;
        ScreenFrame f{ctx, ui, Painter{list, app.fonts.get()}, true};
        draw_section_panel(app, f);
        draw_section_strip(app, f);
        vertices = list->VtxBuffer.Size - before;
        ImGui::End();
    }
};

void BM_SectionBandFrame(benchmark::State& state) {
    FrameDriver driver;
    BandOnly band;
    install_fonts(*band.app.fonts, *ImGui::GetIO().Fonts, 1.0f);
    band.app.song = sections_max_song();
    band.app.selected = 8;
    band.app.cue = 15;
    band.app.playing = true;
    band.app.display = DisplayState::fixed_playing(8, 0, 6, {0.2f, 0.2f});
    FrameFacts facts;
    facts.inner_size =
        WindowSize{static_cast<float>(state.range(0)), static_cast<float>(state.range(1))};
    // Warm up: the fonts bake the sizes of this scale between the first frames.
    for (int i = 0; i < 4; ++i) {
        facts.time += 1.0 / 60.0;
        driver.run_frame(band, {}, facts);
    }
    for (auto _ : state) {
        facts.time += 1.0 / 60.0;
        driver.run_frame(band, {}, facts);
    }
    state.counters["vertices"] = band.vertices;
}
BENCHMARK(BM_SectionBandFrame)
    ->Args({1366, 768})
    ->Args({2560, 1440})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

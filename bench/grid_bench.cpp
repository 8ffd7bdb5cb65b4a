// Cost of one main-screen frame for the largest song: 24 sections (two rows of tiles) with
// every cell of the shown section on, the playhead showing, drawn by a headless toolkit
// frame (the App's update and the draw lists the renderer would upload). Reports the
// vertices and draw commands of the frame beside the CPU time.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <atomic>
#include <future>
#include <memory>
#include <optional>

#include "app/app.h"
#include "ui/drum_icons.h"
#include "ui/fonts.h"
#include "ui/icon_sheet.h"
#include "window/frame_driver.h"

namespace {

Song largest_song() {
    Song song = demo_song();
    while (song.sections.size() < MAX_SECTIONS) song.sections.push_back(song.sections[1]);
    for (Section& section : song.sections)
        for (auto& track : section.steps)
            for (std::size_t k = 0; k < STEP_COUNT; ++k)
                track[k] = k % 4 == 0 ? StepValue::Accent : StepValue::Hit;
    return song;
}

void BM_GridFrame(benchmark::State& state) {
    const WindowSize size{static_cast<float>(state.range(0)), static_cast<float>(state.range(1))};
    FrameDriver driver;
    App app;
    app.song = largest_song();
    app.selected = 5;
    app.display = DisplayState::fixed_playing(5, 1, 6, {0.18f, 0.13f});
    double time = 0.0;
    const auto frame = [&] {
        time += 1.0 / 60.0;
        FrameFacts facts;
        facts.time = time;
        facts.inner_size = size;
        // The pointer rests over a cell, so hover and hints are part of the frame.
        std::vector<InputEvent> events;
        events.emplace_back(PointerMovedEvent{InputPoint{size.width * 0.6f, size.height * 0.6f}});
        driver.run_frame(app, std::move(events), facts);
    };
    // Let the fonts of this scale bake before measuring.
    for (int i = 0; i < 5; ++i) frame();
    for (auto _ : state) frame();
    const ImDrawData* data = driver.draw_data();
    state.counters["vertices"] = data ? data->TotalVtxCount : 0;
    int commands = 0;
    if (data)
        for (int l = 0; l < data->CmdListsCount; ++l) commands += data->CmdLists[l]->CmdBuffer.Size;
    state.counters["draw_commands"] = commands;
}
BENCHMARK(BM_GridFrame)->Args({1366, 768})->Args({2560, 1440})->Unit(benchmark::kMicrosecond);

// The program's own part of the first frame after start-up: the theme, the system's faces
// and what the first frame draws baked into the atlas (App::prepare_fonts), then the Demo
// song's main screen drawn by a headless toolkit frame. The window's own start (SDL, the
// OpenGL driver) and the renderer are not part of it: the picture log's "first frame on
// screen" line gives the whole figure from the process's start.
void BM_FirstFrame(benchmark::State& state) {
    const WindowSize size{static_cast<float>(state.range(0)), static_cast<float>(state.range(1))};
    for (auto _ : state) {
        FrameDriver driver;
        App app;
        app.song = demo_song();
        FrameFacts facts;
        facts.inner_size = size;
        driver.run_frame(app, {}, facts);
        const ImDrawData* data = driver.draw_data();
        state.counters["vertices"] = data ? data->TotalVtxCount : 0;
        state.counters["fonts"] = static_cast<double>(app.fonts->baked_count());
    }
}
BENCHMARK(BM_FirstFrame)->Args({1366, 768})->Args({1024, 640})->Unit(benchmark::kMillisecond);

// What the program's thread bakes while the window starts: the first frame's fonts and
// drum pictures at 1366 x 768, alone (0) or with those of the window as the second frame
// resizes it (1). The toolkit's context waits for it, so the first frame comes no later
// only while it ends before SDL and the OpenGL driver have started.
void BM_BakeStartFonts(benchmark::State& state) {
    const FontDefinitions faces = system_font_definitions();
    const WindowSize first{DEFAULT_WINDOW_WIDTH, DEFAULT_WINDOW_HEIGHT};
    std::optional<WindowSize> resized;
    if (state.range(0) != 0) resized = second_frame_inner_size(std::nullopt);
    const std::atomic<bool> window_waits{false};
    for (auto _ : state) {
        StartFonts baked = App::bake_start_fonts(faces, first, resized, window_waits);
        benchmark::DoNotOptimize(baked.first.fonts.get());
    }
}
BENCHMARK(BM_BakeStartFonts)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The program's first frame on its main thread: the fonts and drum pictures come baked
// ahead (on another thread while the window starts, not timed here), so the frame takes
// them and draws.
void BM_FirstFrameBakedAhead(benchmark::State& state) {
    const WindowSize size{static_cast<float>(state.range(0)), static_cast<float>(state.range(1))};
    const FontDefinitions faces = system_font_definitions();
    for (auto _ : state) {
        state.PauseTiming();
        std::promise<StartFonts> baked;
        baked.set_value(
            StartFonts{App::bake_first_fonts(faces, size, 1.0f, demo_song().sections.size()), {}});
        FrameDriver driver;
        App app;
        app.song = demo_song();
        app.start_fonts = std::make_shared<std::future<StartFonts>>(baked.get_future());
        FrameFacts facts;
        facts.inner_size = size;
        state.ResumeTiming();
        driver.run_frame(app, {}, facts);
        state.counters["fonts"] = static_cast<double>(app.fonts->baked_count());
    }
}
BENCHMARK(BM_FirstFrameBakedAhead)
    ->Args({1366, 768})
    ->Args({1024, 640})
    ->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// One drum picture at the size of a 1366 x 768 cell, with the ring of a hit.
void BM_DrumIcon(benchmark::State& state) {
    FrameDriver driver;
    ImGui::GetIO().BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    ImGui::GetIO().DisplaySize = ImVec2(800.0f, 600.0f);
    ImGui::GetIO().Fonts->Build();
    ImGui::NewFrame();
    ImDrawList* list = ImGui::GetForegroundDrawList();
    const Painter painter{list, nullptr};
    const auto track = static_cast<std::uint64_t>(state.range(0));
    const IconRing ring{state.range(1) != 0, rgb(0xe9a93b), 1.9f, 3.0f};
    int vertices = 0;
    for (auto _ : state) {
        list->_ResetForNewFrame();
        list->PushClipRectFullScreen();
        draw_drum_icon(painter, 100.0f, 100.0f, 39.0f, track, ICON_PALETTE, ring);
        vertices = list->VtxBuffer.Size;
    }
    state.counters["vertices"] = vertices;
    ImGui::EndFrame();
}
BENCHMARK(BM_DrumIcon)->ArgsProduct({benchmark::CreateDenseRange(0, 9, 1), {0, 1}});

}  // namespace

namespace {

// Painting one look for the atlas (tessellation and blending on the CPU): an atlas rebuild
// paints every look of the grid, about 80 at a time.
void BM_PaintIconLook(benchmark::State& state) {
    const IconLook look{static_cast<std::uint64_t>(state.range(0)), 39.0f, ICON_PALETTE,
                        IconRing{true, rgb(0xffd98f), 3.0f, 4.8f}, 1.0f};
    int pixels = 0;
    for (auto _ : state) {
        const std::optional<IconImage> image = paint_icon(look);
        pixels = image ? image->width * image->height : 0;
        benchmark::DoNotOptimize(pixels);
    }
    state.counters["pixels"] = pixels;
}
BENCHMARK(BM_PaintIconLook)->DenseRange(0, 9, 1)->Unit(benchmark::kMicrosecond);

}  // namespace

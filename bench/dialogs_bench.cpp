// Cost of one frame with a song dialog open over a large library: the library is listed
// once when the dialog opens, and only the rows shown are built and fitted.
#include <benchmark/benchmark.h>
#include <imgui.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/app.h"
#include "model/library.h"
#include "model/songfile.h"
#include "ui/fonts.h"
#include "window/frame_driver.h"

namespace {

namespace fs = std::filesystem;

// A data folder of `count` songs (one of them named with `long_name` characters when that
// is not 0), removed again at the end.
struct Library {
    fs::path folder;
    Library(int count, std::size_t long_name) {
        std::string pattern = (fs::temp_directory_path() / "pulsewick-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        folder = pattern;
        const DataFolder data = data_folder_from_option(folder);
        fs::create_directories(songs_folder(data));
        for (int i = 0; i < count; ++i) {
            Song s = demo_song();
            s.name = (i == 0 && long_name > 0) ? std::string(long_name, 'W')
                                               : "Song number " + std::to_string(i);
            std::ofstream(songs_folder(data) / ("song-" + std::to_string(i) + ".json"),
                          std::ios::binary)
                << song_to_json(s);
        }
    }
    ~Library() {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

struct Frames {
    FrameDriver driver;
    App app;
    double time = 0.0;
    explicit Frames(const fs::path& folder) {
        app.data_folder = data_folder_from_option(folder);
        app.song = demo_song();
        app.fonts->install(FontDefinitions::builtin(), *ImGui::GetIO().Fonts, 1.0f);
        app.fonts_installed = true;
    }
    void frame() {
        time += 1.0 / 60.0;
        FrameFacts facts;
        facts.time = time;
        facts.inner_size = WindowSize{1366.0f, 768.0f};
        driver.run_frame(app, {}, facts);
    }
};

void run(benchmark::State& state, Frames& f) {
    f.frame();
    f.frame();
    for (auto _ : state) f.frame();
}

void BM_FrameNoDialog(benchmark::State& state) {
    Library library(static_cast<int>(state.range(0)), 0);
    Frames f(library.folder);
    run(state, f);
}
BENCHMARK(BM_FrameNoDialog)->Arg(500)->Unit(benchmark::kMicrosecond);

void BM_FrameSaveSongAs(benchmark::State& state) {
    Library library(static_cast<int>(state.range(0)), 0);
    Frames f(library.folder);
    f.app.show_save_as_dialog(FollowUp::None);
    run(state, f);
}
BENCHMARK(BM_FrameSaveSongAs)->Arg(500)->Unit(benchmark::kMicrosecond);

void BM_FrameOpenSongLongName(benchmark::State& state) {
    Library library(50, static_cast<std::size_t>(state.range(0)));
    Frames f(library.folder);
    f.app.show_open_dialog();
    run(state, f);
}
BENCHMARK(BM_FrameOpenSongLongName)->Arg(100000)->Unit(benchmark::kMicrosecond);

// What opening costs: listing and reading the whole library once.
void BM_ScanLibrary(benchmark::State& state) {
    Library library(static_cast<int>(state.range(0)), 0);
    const DataFolder data = data_folder_from_option(library.folder);
    for (auto _ : state) benchmark::DoNotOptimize(scan_library(data));
}
BENCHMARK(BM_ScanLibrary)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace

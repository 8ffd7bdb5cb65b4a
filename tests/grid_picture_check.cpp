// Checks the track grid in pictures of the picture mode against the layout: sets each
// scene up on an App of its own (no window), then samples the picture where the layout
// puts every step cell, the playhead's header column, the count-in beats and the mute and
// solo buttons, and compares with the colours the scene must show.
// Usage: grid_picture_check FOLDER WIDTH HEIGHT LOG NAME...
// (FOLDER holds the pictures, LOG is the picture mode's log; the live scenes read their
// selected section from it, their playhead may be at any step.)
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>

#include "app/app.h"
#include "app/screen/track_grid.h"
#include "ui/layout.h"
#include "ui/theme.h"
#include "unattended/scenes.h"

namespace {

constexpr int TOLERANCE = 3;

struct Picture {
    int width = 0, height = 0;
    unsigned char* pixels = nullptr;
    std::uint32_t at(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return 0xff000000u;
        const unsigned char* p = pixels + 4 * (static_cast<std::size_t>(y) * width + x);
        return (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
    }
};

bool near(std::uint32_t got, std::uint32_t want) {
    for (int shift : {0, 8, 16}) {
        const int a = static_cast<int>((got >> shift) & 0xff);
        const int b = static_cast<int>((want >> shift) & 0xff);
        if (std::abs(a - b) > TOLERANCE) return false;
    }
    return true;
}

int failures = 0;

void expect(const std::string& scene, const char* what, int x, int y, std::uint32_t got,
            std::uint32_t want) {
    if (near(got, want)) return;
    std::fprintf(stderr, "%s: %s at (%d, %d) is #%06x, wanted #%06x\n", scene.c_str(), what, x, y,
                 got, want);
    ++failures;
}

// The interior of a rounded cell, clear of its stroke, highlight, picture and marks.
Point probe_point(Rect r) {
    return {r.min_x + 3.0f, r.max_y - 4.0f};
}

// "NAME: ... selected section N, ..." of the picture mode's log.
std::optional<std::size_t> logged_section(const std::string& log_path, const std::string& name) {
    std::ifstream log(log_path);
    std::string line;
    const std::string key = "selected section ";
    while (std::getline(log, line)) {
        if (line.rfind(name + ": ", 0) != 0) continue;
        const std::size_t at = line.find(key);
        if (at == std::string::npos) return std::nullopt;
        return std::stoul(line.substr(at + key.size()));
    }
    return std::nullopt;
}

void check_scene(const std::string& folder, float w, float h, const std::string& log_path,
                 const std::string& name) {
    const Scene* scene = find_scene(name);
    if (scene == nullptr) {
        std::fprintf(stderr, "%s: no such scene\n", name.c_str());
        ++failures;
        return;
    }
    Picture pic;
    int channels = 0;
    const std::string path = folder + "/" + name + ".png";
    pic.pixels = stbi_load(path.c_str(), &pic.width, &pic.height, &channels, 4);
    if (pic.pixels == nullptr) {
        std::fprintf(stderr, "%s: not a readable PNG file\n", path.c_str());
        ++failures;
        return;
    }

    // The base scene, then the scene's own set-up (no window, no output: nothing plays).
    App app;
    app.song = demo_song();
    app.selected = 1;
    scene->set_up(app);
    const bool live = scene->live_capture_seconds.has_value();
    std::size_t section = app.selected_index();
    if (live) {
        const auto logged = logged_section(log_path, name);
        if (!logged || *logged >= app.song.sections.size()) {
            std::fprintf(stderr, "%s: no selected section in the log\n", name.c_str());
            ++failures;
            stbi_image_free(pic.pixels);
            return;
        }
        section = *logged;
    }
    std::optional<std::size_t> playhead;
    if (const auto ph = app.playhead_display(); ph && (*ph)[0] == section)
        playhead = static_cast<std::size_t>((*ph)[2]);
    const auto count_in = app.count_in_display();

    const Layout l = Layout::compute(w, h, app.song.sections.size());
    const float glow = l.u(3);
    const Section& shown = app.song.sections[section];

    // Step cells; a live picture may show its playhead in one column.
    int live_playhead_columns = 0;
    for (std::size_t k = 0; k < STEP_COUNT; ++k) {
        bool column_played = false;
        for (std::size_t t = 0; t < TRACK_COUNT; ++t) {
            const Point p = probe_point(l.step_rect(t, k));
            const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
            const std::uint32_t got = pic.at(x, y);
            const bool silent = app.track_silent(t);
            const auto fill = [&](bool under_playhead) {
                return hex_rgb(
                    cell_style(shown.steps[t][k], under_playhead, silent, k % 4 == 0, false, glow)
                        .fill);
            };
            if (!live) {
                expect(name, "step cell", x, y, got, fill(playhead == k));
            } else if (!near(got, fill(false))) {
                expect(name, "step cell (playing)", x, y, got, fill(true));
                column_played = true;
            }
        }
        live_playhead_columns += column_played ? 1 : 0;
    }
    if (live_playhead_columns > 1) {
        std::fprintf(stderr, "%s: %d columns show the playhead\n", name.c_str(),
                     live_playhead_columns);
        ++failures;
    }

    // Header: the playhead's column filled, the others on the panel; or the count-in beats.
    if (count_in) {
        for (std::size_t b = 0; b < 4; ++b) {
            const Rect box = header_beat_rect(l, b);
            const int x = static_cast<int>(box.min_x + 3.0f);
            const int y = static_cast<int>(box.centre().y);
            expect(name, "count-in beat", x, y, pic.at(x, y),
                   hex_rgb(count_in_box_look(b, count_in->first).fill));
        }
    } else if (!live) {
        for (std::size_t k = 0; k < STEP_COUNT; ++k) {
            const Rect r = header_step_rect(l, k);
            const int x = static_cast<int>(r.min_x + 2.0f);
            const int y = static_cast<int>(r.centre().y);
            expect(name, "header column", x, y, pic.at(x, y),
                   playhead == k ? hex_rgb(AMBER) : hex_rgb(PANEL_FILL));
        }
    }

    // Mute and solo buttons: lit where the scene set them.
    for (std::size_t t = 0; t < TRACK_COUNT; ++t) {
        const Track& track = app.song.tracks[t];
        const std::pair<std::size_t, bool> buttons[] = {{2, track.mute}, {3, track.solo}};
        for (const auto& [control, on] : buttons) {
            const Point p = probe_point(Layout::track_control_rect(l, t, control));
            const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
            const std::uint32_t lit = control == 2 ? 0xe0595d : 0x50d2e6;
            expect(name, control == 2 ? "mute button" : "solo button", x, y, pic.at(x, y),
                   on ? lit : 0x1d1d20);
        }
    }
    stbi_image_free(pic.pixels);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fprintf(stderr, "usage: grid_picture_check FOLDER WIDTH HEIGHT LOG NAME...\n");
        return 2;
    }
    const std::string folder = argv[1];
    const float w = static_cast<float>(std::atof(argv[2]));
    const float h = static_cast<float>(std::atof(argv[3]));
    for (int i = 5; i < argc; ++i) check_scene(folder, w, h, argv[4], argv[i]);
    if (failures != 0) {
        std::fprintf(stderr, "%d pixels differ\n", failures);
        return 1;
    }
    std::printf("the grid is where the layout puts it in %d pictures\n", argc - 5);
    return 0;
}

// The pictures of the song dialogs and the popup menus, taken by the real program in
// picture mode (under Xvfb), checked pixel by pixel at positions computed from the layout:
// the menus' first rows, the highlighted row of the song list, the dialogs' main buttons.
// Usage: song_dialogs_shots_test PULSEWICK (the display comes from xvfb-run).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>

#include "app/dialogs/dialog_window.h"
#include "app/dialogs/menus.h"
#include "app/dialogs/song_dialogs.h"
#include "app/screen/section_band.h"
#include "model/model.h"
#include "ui/layout.h"

namespace fs = std::filesystem;

namespace {

std::string program;

const char* const SCENES =
    "sound-menu,sound-menu-last-row,section-add-menu,section-type-menu,crossroads-add-menu,"
    "song-open,song-save-as,song-save-as-exists,delete-confirm,unsaved-changes";

struct Picture {
    int width = 0;
    int height = 0;
    std::unique_ptr<unsigned char, void (*)(void*)> pixels{nullptr, stbi_image_free};

    std::uint32_t at(float x, float y) const {
        const int px = static_cast<int>(std::floor(x));
        const int py = static_cast<int>(std::floor(y));
        if (px < 0 || py < 0 || px >= width || py >= height) return 0xffffffffu;
        const unsigned char* p = pixels.get() + 4 * (static_cast<std::size_t>(py) * width + px);
        return (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
    }
};

bool near(std::uint32_t a, std::uint32_t b, int tolerance) {
    for (int shift : {16, 8, 0}) {
        if (std::abs(static_cast<int>((a >> shift) & 0xff) -
                     static_cast<int>((b >> shift) & 0xff)) > tolerance) {
            return false;
        }
    }
    return true;
}

std::string hex(std::uint32_t c) {
    char text[8];
    std::snprintf(text, sizeof text, "#%06x", c);
    return text;
}

// The pictures of one run of the program at one size.
struct Run {
    fs::path folder;
    std::map<std::string, Picture> pictures;
    Layout layout;

    Run(int w, int h) : layout(Layout::compute(static_cast<float>(w), static_cast<float>(h), 8)) {
        std::string pattern = (fs::temp_directory_path() / "pulsewick-shots-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        folder = pattern;
        fs::create_directories(folder / "data");
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        const std::string command = "SDL_AUDIODRIVER=dummy timeout 300 '" + program + "' --data '" +
                                    (folder / "data").string() + "' --shots '" +
                                    (folder / "shots").string() + "' --size " + size + " --only " +
                                    SCENES + " >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) return;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(folder / "shots" / size, ec)) {
            Picture p;
            int channels = 0;
            p.pixels.reset(stbi_load(e.path().c_str(), &p.width, &p.height, &channels, 4));
            if (p.pixels) pictures[e.path().stem().string()] = std::move(p);
        }
    }
    ~Run() {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

std::map<std::pair<int, int>, std::unique_ptr<Run>> runs;

const Run& run_at(int w, int h) {
    auto& r = runs[{w, h}];
    if (!r) r = std::make_unique<Run>(w, h);
    return *r;
}

const Picture* picture(const Run& run, const std::string& name) {
    const auto it = run.pictures.find(name);
    if (it == run.pictures.end()) {
        ADD_FAILURE() << "no picture " << name;
        return nullptr;
    }
    return &it->second;
}

#define EXPECT_PIXEL(pic, x, y, colour, tolerance)                                    \
    EXPECT_TRUE(near((pic).at(x, y), colour, tolerance))                              \
        << "at (" << (x) << ", " << (y) << ") " << hex((pic).at(x, y)) << ", wanted " \
        << hex(colour)

// The top of the first run of at least `min_run` pixels of this colour down the column x,
// from y0 on.
std::optional<float> find_run_down(const Picture& pic, float x, float y0, std::uint32_t colour,
                                   int min_run) {
    int run = 0;
    for (int y = static_cast<int>(y0); y < pic.height; ++y) {
        run = near(pic.at(x, static_cast<float>(y)), colour, 6) ? run + 1 : 0;
        if (run == min_run) return static_cast<float>(y - min_run + 1);
    }
    return std::nullopt;
}

constexpr std::uint32_t MENU_FILL = 0x232327;
constexpr std::uint32_t AMBER = 0xe9a93b;

// A menu below or above its anchor: the panel beside the first row, and the first swatch
// (section menus) or the checked item's dot (sound menus of `track`).
void check_menu(const Run& run, const std::string& name, Rect anchor, bool swatch,
                std::size_t track = 0) {
    const Picture* pic = picture(run, name);
    if (pic == nullptr) return;
    const Layout& l = run.layout;
    const MenuMetrics m = menu_metrics(l.scale);
    // The height is font-free: one row per sound of the track, or six section types.
    const std::size_t items = swatch ? SECTION_TYPE_COUNT : KIT_TRACKS[track].sounds.size();
    const Rect menu = place_menu(m, anchor, std::max(anchor.width(), m.min_width),
                                 menu_height(m, items), l.width, l.height);
    const Rect row = menu_row_rect(m, menu, 0);
    const float mid = (row.min_y + row.max_y) / 2.0f;
    EXPECT_PIXEL(*pic, menu.min_x + 3.0f, mid, MENU_FILL, 4) << name;
    if (swatch) {
        const std::uint32_t intro = section_type_colour(SectionType::Intro);
        EXPECT_PIXEL(*pic, row.min_x + m.margin + m.swatch / 2.0f, mid, intro, 8) << name;
    } else {
        const Rect checked = menu_row_rect(m, menu, demo_song().tracks[track].sound);
        EXPECT_PIXEL(*pic, checked.min_x + m.margin + m.corner,
                     (checked.min_y + checked.max_y) / 2.0f, AMBER, 12)
            << name;
    }
    // Inside the window.
    EXPECT_GE(menu.min_y, 0.0f);
    EXPECT_LE(menu.max_y, l.height);
}

// A dialog's main button: at its computed column, found down the picture, u(32) high.
void check_main_button(const Run& run, const std::string& name, DialogKind kind) {
    const Picture* pic = picture(run, name);
    if (pic == nullptr) return;
    const Layout& l = run.layout;
    const DialogLook look = dialog_look(Dialog::of(kind));
    const DialogGeometry g = dialog_geometry(l, look, 0.0f);
    std::size_t main = 0;
    for (std::size_t j = 0; j < look.buttons.size(); ++j) {
        if (look.buttons[j].main) main = j;
    }
    const Rect b = g.buttons[main];
    const float x = b.min_x + l.u(6);
    const auto top = find_run_down(*pic, x, 0.0f, AMBER, static_cast<int>(l.u(20)));
    ASSERT_TRUE(top.has_value()) << name << ": no main button at x " << x;
    EXPECT_PIXEL(*pic, x, *top + l.u(32) - 2.0f, AMBER, 6) << name;
    EXPECT_FALSE(near(pic->at(x, *top + l.u(32) + 1.0f), AMBER, 6)) << name;
    EXPECT_LE(*top + l.u(32), l.height) << name << ": the button leaves the window";
}

// The Open song list's highlighted first row: the amber bar at the list's left, the row's
// fill beside it, u(30) high, right under the header band.
void check_open_list(const Run& run) {
    const Picture* pic = picture(run, "song-open");
    if (pic == nullptr) return;
    const Layout& l = run.layout;
    const DialogGeometry g = dialog_geometry(l, dialog_look(Dialog::of(DialogKind::OpenSong)), 0);
    const float bar_x = g.body_x + 1.0f + 1.0f;
    const auto top = find_run_down(*pic, bar_x, 0.0f, AMBER, static_cast<int>(l.u(20)));
    ASSERT_TRUE(top.has_value()) << "no highlighted row";
    const Rect row = song_list_row_rect(g.body_x, *top - 1.0f - l.u(24), g.body_width, l.scale, 0);
    EXPECT_EQ(row.min_y, *top);
    EXPECT_PIXEL(*pic, bar_x, row.max_y - 1.0f, AMBER, 6);
    EXPECT_FALSE(near(pic->at(bar_x, row.max_y + 1.0f), AMBER, 6)) << "the bar is one row high";
    EXPECT_PIXEL(*pic, row.min_x + l.u(6), row.min_y + 3.0f, 0x3a3222, 4);
    EXPECT_PIXEL(*pic, row.max_x - l.u(4), row.min_y + 3.0f, 0x3a3222, 4);
    EXPECT_PIXEL(*pic, row.min_x + l.u(6), row.min_y - 3.0f, 0x1c1c1f, 4) << "header band";
    // The second row (a built-in song, not highlighted) shows the list's own fill.
    EXPECT_PIXEL(*pic, row.min_x + l.u(6), row.max_y + 3.0f, 0x222226, 4);
}

void check_all(int w, int h) {
    const Run& run = run_at(w, h);
    ASSERT_FALSE(run.pictures.empty()) << "the program took no pictures at " << w << "x" << h;
    const Layout& l = run.layout;
    check_menu(run, "sound-menu", Layout::track_control_rect(l, 0, 1), false, 0);
    check_menu(run, "sound-menu-last-row", Layout::track_control_rect(l, 9, 1), false, 9);
    check_menu(run, "section-add-menu", Layout::section_tile_rect(l, 8), true);
    check_menu(run, "section-type-menu", section_panel_geometry(l).type_box, true);
    // Over Crossroads' 23 tiles, anchored where the scene puts it: the last tile of the
    // layout it was set up in (the base scene's).
    check_menu(run, "crossroads-add-menu", Layout::section_tile_rect(l, 23), true);
    check_open_list(run);
    check_main_button(run, "song-open", DialogKind::OpenSong);
    check_main_button(run, "song-save-as", DialogKind::SaveSongAs);
    check_main_button(run, "song-save-as-exists", DialogKind::SaveSongAs);
    check_main_button(run, "delete-confirm", DialogKind::DeleteSong);
    check_main_button(run, "unsaved-changes", DialogKind::UnsavedChanges);
}

}  // namespace

TEST(SongDialogPictures, At1366x768) {
    check_all(1366, 768);
}

TEST(SongDialogPictures, At1024x640) {
    check_all(1024, 640);
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: song_dialogs_shots_test PULSEWICK\n");
        return 2;
    }
    program = argv[1];
    const int result = RUN_ALL_TESTS();
    runs.clear();
    return result;
}

// The top bar: the product word, the song's name box and the nine song tools.
// Threads: user-interface thread only.
#pragma once

#include <array>
#include <string_view>

#include "base/geometry.h"

struct App;
struct Layout;
struct ScreenFrame;

// One song tool of the top bar.
struct SongTool {
    std::string_view label;
    std::string_view hint;
};

// Left group from the left, right group from the right end (About first).
extern const std::array<SongTool, 4> LEFT_SONG_TOOLS;   // New, Open…, Save, Save as…
extern const std::array<SongTool, 5> RIGHT_SONG_TOOLS;  // About, Help, Settings, Redo, Undo

// Where the top bar's items lie for a layout (pure, tested without a window).
struct TopBarGeometry {
    float title_top = 0.0f;  // the title row, u(28) high
    float title_bottom = 0.0f;
    float centre_y = 0.0f;
    Rect brand;                       // hover area of the product word
    float song_label_x = 0.0f;        // left edge of "SONG"
    std::array<Rect, 4> left_tools;   // New, Open…, Save, Save as…
    std::array<Rect, 5> right_tools;  // About, Help, Settings, Redo, Undo
};

TopBarGeometry top_bar_geometry(const Layout& layout);

void draw_title_row(App& app, ScreenFrame& f);
void draw_song_tools(App& app, ScreenFrame& f);

// The main screen: the frame's start (layout, selection, hint, input allowed), its areas
// in drawing order, and the top bar with the product word, the song's name box and the
// nine song tools. Drawing functions take what they draw and queue Actions in the App.
// Threads: user-interface thread only, inside the frame update.
#pragma once

#include <array>
#include <string_view>

#include "base/geometry.h"
#include "ui/text.h"
#include "ui/ui_input.h"

struct App;
struct FrameContext;

// What every drawing function of one main-screen frame shares: the window context, the
// widgets' view of the input, the painter, and whether the screen takes input at all
// (not while a dialog or a popup menu is open).
struct ScreenFrame {
    FrameContext& ctx;
    Ui& ui;
    Painter painter;
    bool input_allowed = false;
};

// The widgets' view of the frame's pointer input.
UiInput ui_input_from_frame(const FrameContext& ctx);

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

struct Layout;
TopBarGeometry top_bar_geometry(const Layout& layout);

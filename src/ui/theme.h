// The look shared by the whole window: the toolkit visuals, the colour roles, palette
// dimming, the shape painters (in pixel coordinates: pixel i covers [i, i + 1]) and the
// two rounded cells that buttons are drawn on. UI thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "base/colour.h"
#include "base/geometry.h"
#include "ui/text.h"
#include "ui/ui_input.h"

struct ImGuiStyle;

// ---- Colour roles -----------------------------------------------------------------------
// The window's one palette: every colour drawn is named here by what it is for. A value
// that serves two unrelated roles has a name for each.

inline constexpr Colour TEXT_BRIGHT = rgb(0xe7e8ec);    // labels, names, values
inline constexpr Colour TEXT_DIM = rgb(0x767882);       // column titles, silent tracks
inline constexpr Colour TEXT_ON_AMBER = rgb(0x17181b);  // text on an amber fill
inline constexpr Colour AMBER = rgb(0xe9a93b);          // selected cells, playhead, current beat
inline constexpr Colour AMBER_LIGHT = rgb(0xf4bd5a);    // first count-in beat, text cursor
inline constexpr Colour AMBER_DEEP = rgb(0x7a5413);     // strokes of amber cells, selection
inline constexpr Colour OUTLINE = rgb(0x0c0c0e);        // outline of cells, tracks and knobs
inline constexpr Colour TOP_BAR_FILL = rgb(0x17181b);
inline constexpr Colour PANEL_FILL = rgb(0x2a2a2e);

// Text (and WHITE, base/colour.h: selected names, rings played now, focus).
inline constexpr Colour TEXT_SOFT = rgb(0xa7aab3);  // hints, values after a heading, row labels
inline constexpr Colour TEXT_BODY = rgb(0xc9cbd2);  // the running text of dialogs
inline constexpr Colour ALERT_RED = rgb(0xe0595d);  // errors, the meter's red end, Mute on

// Boxes that show or take a value: the name box, tempo and swing, bars, text fields, key caps.
inline constexpr Colour FIELD_FILL = rgb(0x08080b);
inline constexpr Colour FIELD_TEXT = rgb(0xe1ebf0);

// Key cells (the rounded keys of the panels) by state.
inline constexpr Colour KEY_FILL = rgb(0x1d1d20);
inline constexpr Colour KEY_HOVERED_FILL = rgb(0x27272b);
inline constexpr Colour KEY_HELD_FILL = rgb(0x2e2e33);
inline constexpr Colour KEY_DISABLED_FILL = rgb(0x202023);
inline constexpr Colour KEY_DISABLED_TEXT = rgb(0x5d5f68);
inline constexpr std::uint8_t KEY_HIGHLIGHT_ALPHA = 13;  // the white line along a key's top

// Flat buttons: the song tools and the dialogs' buttons other than the main one.
inline constexpr Colour BUTTON_FILL = rgb(0x38383e);
inline constexpr Colour BUTTON_HOVERED_FILL = rgb(0x4e4e56);
inline constexpr Colour BUTTON_HELD_FILL = rgb(0x5f5f68);
inline constexpr Colour BUTTON_DISABLED_FILL = rgb(0x2e2e33);
inline constexpr Colour BUTTON_DISABLED_TEXT = rgb(0x6c6e77);
// A dialog's main button when it cannot be pressed.
inline constexpr Colour MAIN_BUTTON_DISABLED_FILL = rgb(0x4a4334);
inline constexpr Colour MAIN_BUTTON_DISABLED_TEXT = rgb(0x8d8676);

// Sliders and the level meter.
inline constexpr Colour GAUGE_FILL = rgb(0x121214);  // the groove of a slider or a meter bar
inline constexpr Colour KNOB_FILL = rgb(0xc8c8ce);
inline constexpr Colour KNOB_HOVERED_FILL = rgb(0xe4e4e8);
inline constexpr Colour KNOB_HIGHLIGHT = white_alpha(128);

// Lines between areas.
inline constexpr Colour SECTION_RULE_DARK = rgb(0x1b1b1e);   // upper line above the sections
inline constexpr Colour SECTION_RULE_LIGHT = rgb(0x33333a);  // lower line above the sections
// The footer's separator, the dialog window's stroke, the stroke of beats still to count.
inline constexpr Colour DIVIDER = rgb(0x3d3f46);

// Step cells of the grid and of the step pictures, by value and state.
inline constexpr Colour CELL_EMPTY = rgb(0x1b1b1e);
inline constexpr Colour CELL_EMPTY_BEAT = rgb(0x252529);  // an empty first step of a beat
inline constexpr Colour CELL_HOVER_STROKE = rgb(0x6a6b75);
inline constexpr Colour CELL_HIGHLIGHT = white_alpha(10);  // the line along an empty cell's top
inline constexpr Colour CELL_HIT_FILL = rgb(0x2b2516);
inline constexpr Colour CELL_HIT_STROKE = rgb(0x6b4d16);  // also passed count-in beats
inline constexpr Colour CELL_ACCENT_FILL = rgb(0x3d3117);
inline constexpr Colour CELL_PLAYHEAD_FILL = rgb(0x3a3b42);  // empty or silent, played now
inline constexpr Colour CELL_PLAYHEAD_STROKE = rgb(0xb9bac4);
inline constexpr Colour CELL_PLAYING_FILL = rgb(0x5a4a25);  // a hit played now
inline constexpr Colour CELL_PLAYING_STROKE = rgb(0xffe2a6);
inline constexpr Colour CELL_SILENT_FILL = rgb(0x232226);  // a hit on a silent track
inline constexpr Colour CELL_SILENT_STROKE = rgb(0x34322e);
inline constexpr Colour SILENT_MARK = rgb(0x7d7058);  // rings and accent marks when silent
inline constexpr Colour ACCENT_RING = rgb(0xffd98f);
inline constexpr Colour COUNT_IN_PASSED_FILL = rgb(0x4a3a18);

// Track controls.
inline constexpr Colour FLASH_FILL = rgb(0x3a3120);         // a name button just auditioned
inline constexpr Colour SINGLE_SOUND_FILL = rgb(0x1f1f23);  // the box of a one-sound track
inline constexpr Colour VOLUME_SILENT = rgb(0x77736a);      // volume slider of a silent track
inline constexpr Colour MUTE_ON_STROKE = rgb(0x6e2225);     // Mute on is filled ALERT_RED
inline constexpr Colour MUTE_ON_TEXT = rgb(0x1a0b0c);
inline constexpr Colour SOLO_ON_FILL = rgb(0x50d2e6);
inline constexpr Colour SOLO_ON_STROKE = rgb(0x1d5a64);
inline constexpr Colour SOLO_ON_TEXT = rgb(0x06181b);

// Section tiles.
inline constexpr Colour TILE_BASE = rgb(0x1d1d20);  // what a tile's type colour is mixed with
inline constexpr Colour TILE_SELECTED_DETAIL = rgb(0xeceef2);
inline constexpr Colour TILE_PROGRESS = rgb(0xf6f6f8);
inline constexpr Colour ADD_TILE_HOVERED_FILL = rgb(0x303035);
inline constexpr Colour ADD_TILE_OUTLINE = rgb(0x55565f);

// Dialogs, song lists and menus.
inline constexpr Colour DIALOG_FILL = rgb(0x2b2c31);
// The overlay under each dialog (premultiplied (7, 7, 8, 168)).
inline constexpr Colour DIALOG_OVERLAY = from_channels(11, 11, 12, 168);
inline constexpr Colour SHADOW_BLACK = rgb(0x000000);  // drawn with each layer's alpha
inline constexpr Colour LIST_FILL = rgb(0x222226);
inline constexpr Colour LIST_HEADER_FILL = rgb(0x1c1c1f);
inline constexpr Colour LIST_ROW_HOVERED_FILL = rgb(0x2c2c31);
inline constexpr Colour LIST_ROW_SELECTED_FILL = rgb(0x3a3222);
inline constexpr Colour LIST_THUMB = rgb(0x4e4e56);
inline constexpr Colour MENU_FILL = rgb(0x232327);
inline constexpr Colour MENU_ROW_HOVERED_FILL = rgb(0x38383e);

// The toolkit's dark visuals with the selection colours of the theme. Set once at start.
void apply_visuals(ImGuiStyle& style);

// ---- Palettes ----------------------------------------------------------------------------

inline constexpr std::size_t PALETTE_SIZE = 15;
using Palette = std::array<Colour, PALETTE_SIZE>;

// Half-way towards its grey, then darkened by `factor`; opaque.
Colour dim_colour(Colour c, float factor);
void dim_palette(Palette& out, const Palette& in, float factor);

// ---- Shapes -------------------------------------------------------------------------------

enum Corners : std::uint8_t {
    CORNER_TOP_LEFT = 1,
    CORNER_TOP_RIGHT = 2,
    CORNER_BOTTOM_RIGHT = 4,
    CORNER_BOTTOM_LEFT = 8,
    CORNERS_TOP = CORNER_TOP_LEFT | CORNER_TOP_RIGHT,
    CORNERS_ALL = 15,
};

void fill_rect(const Painter& p, Rect r, float radius, Colour fill,
               std::uint8_t corners = CORNERS_ALL);
// A stroke that lies inside the rectangle.
void stroke_rect(const Painter& p, Rect r, float radius, float width, Colour colour,
                 std::uint8_t corners = CORNERS_ALL);
void line(const Painter& p, Point a, Point b, float width, Colour colour);
void stroke_path(const Painter& p, std::span<const Point> points, bool closed, float width,
                 Colour colour);
// Points in clockwise order on the screen.
void fill_convex(const Painter& p, std::span<const Point> points, Colour colour);
void fill_circle(const Painter& p, Point centre, float radius, Colour colour);

// ---- Cells ----------------------------------------------------------------------------------

// The alpha of a highlight of opacity 0..1 (clamped; 0 when not a number).
std::uint8_t highlight_alpha(float opacity);
// A cell with corner radius u(5), a 1 pixel stroke inside it and a highlight line along
// its top in white at opacity `highlight` (0..1).
void paint_rounded_cell(const Painter& p, Rect r, float scale, Colour fill, Colour stroke,
                        float highlight);

struct KeyCellLook {
    Colour fill;
    Colour stroke;
    std::uint8_t highlight_alpha;
    Colour text;
};
// The colours of a key cell by its state: selected, else disabled, held, hovered, plain.
KeyCellLook key_cell_look(const Response& flags, bool selected, bool enabled);
// Paints a key cell; returns the colour for the text on it.
Colour paint_key_cell(const Painter& p, Rect r, float scale, const Response& flags, bool selected,
                      bool enabled);

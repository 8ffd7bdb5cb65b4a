// The section band: the section panel over the controls column (type, bars, the section
// buttons, the label line) and the section strip of tiles over the step columns (the
// summary line, one tile per section, the add tile).
// Geometry, hit-testing, colours and texts are pure functions of the Layout and the song;
// the drawing functions only paint them and queue Actions.
// Threads: user-interface thread only.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/colour.h"
#include "base/geometry.h"

struct App;
struct Layout;
struct ScreenFrame;
struct Song;

// ---- Panel geometry ---------------------------------------------------------------------

struct SectionPanelGeometry {
    float label_y = 0.0f;  // centre of the label line, shared with the strip's summary
    Rect row1;             // the first key row across the controls column
    Rect row2;             // the second key row
    Rect type_box;         // "sec-type"
    Rect bars_down;        // "bars-dn"
    Rect bars_box;         // "bars"
    Rect bars_up;          // "bars-up"
    Rect earlier;          // "sec-left"
    Rect later;            // "sec-right"
    Rect rename;           // "sec-rename"
    Rect duplicate;        // "sec-dup"
    Rect clear;            // "sec-clear"
    Rect remove;           // "sec-del"
};

SectionPanelGeometry section_panel_geometry(const Layout& layout);

// ---- Strip geometry and hit-testing -----------------------------------------------------

// Tile i of the strip (its row and column follow from the Layout's one or two rows).
Rect section_tile(const Layout& layout, std::uint64_t i);
// The add tile after `count` sections; none when the song is full.
std::optional<Rect> add_tile(const Layout& layout, std::uint64_t count);

// Whether the tiles fit at all (every tile has the same size; a tiny window has room
// for none, and then the strip draws only its summary line).
bool strip_has_room(const Layout& layout);

// What lies under a point of the strip.
struct StripHit {
    enum Kind : std::uint8_t { Tile, Add } kind = Tile;
    std::uint64_t index = 0;  // the tile's section (Tile)
    friend bool operator==(const StripHit&, const StripHit&) = default;
};
std::optional<StripHit> strip_hit(const Layout& layout, std::uint64_t count, Point p);

// A rectangle worth painting: a positive, finite size (tiny windows give none).
bool paintable(Rect r);

// ---- Colours ------------------------------------------------------------------------------

// Each channel round(f x (c - base) + base), base #1d1d20, clamped to 0..255.
Colour tile_mix(Colour type_colour, float f);
// Each channel round(c + (255 - c) x f), clamped to 0..255.
Colour tile_lighten(Colour type_colour, float f);

// ---- Texts --------------------------------------------------------------------------------

// Seconds the song plays: round(bars x 240 / tempo) in 32-bit floats, saturating into
// 0..u32 max (a tempo of 0 gives the maximum, nothing to divide gives 0).
std::uint32_t song_length_seconds(std::uint64_t total_bars, std::uint64_t tempo);
// "1 SECTION · 1 BARS · 0:02": the second run of the strip's summary line.
std::string song_summary(const Song& song);
// "1 bar", "4 bars".
std::string bars_text(std::uint64_t bars);
// Below the name of a one-row tile: "bar 3/4" while it plays, else its bar count.
std::string tile_bars_line(std::uint64_t bars, std::optional<std::uint64_t> playing_bar);
// The number of a two-row tile: the current bar while it plays, else the bar count.
std::string tile_bars_number(std::uint64_t bars, std::optional<std::uint64_t> playing_bar);
// Share of the playing section already played, 0..1: (bar + (step + 1) / 16) / bars.
float tile_progress(std::uint64_t bar, std::uint64_t step, std::uint64_t bars);
// The hint of tile `label`.
std::string tile_hint(std::string_view label);

// ---- Dashes -------------------------------------------------------------------------------

// The dashes of an outline along `r`, from its top-left corner clockwise and closed:
// `dash` long with `gap` between; a dash that turns a corner keeps the corner point.
std::vector<std::vector<Point>> dashed_outline(Rect r, float dash, float gap);

// ---- Drawing ------------------------------------------------------------------------------

void draw_section_panel(App& app, ScreenFrame& f);
void draw_section_strip(App& app, ScreenFrame& f);

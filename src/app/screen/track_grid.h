// The track grid: the header row and ten track rows with their controls and step cells,
// the playhead, step presses and paint strokes.
// Geometry, cell looks and the step edits are plain functions, tested without a window;
// draw_track_grid only senses and paints.
// Threads: user-interface thread only.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "base/colour.h"
#include "base/geometry.h"
#include "model/model.h"
#include "ui/drum_icons.h"
#include "ui/icon_sheet.h"
#include "ui/text_layout.h"

struct App;
struct Layout;
struct ScreenFrame;

void draw_track_grid(App& app, ScreenFrame& f);

// Every look of a drum picture the grid asks for in a frame with this layout, whatever the
// song, the mutes and playback show: each track's name button in full and dimmed colours,
// and its cells in each value, under the playhead or not, silent or not. Asked for in
// every frame so that the sheet holds them before one first shows; the window bakes them
// before the first frame.
std::vector<IconLook> track_grid_icon_looks(const Layout& layout, float pixel_scale);

// ---- Step cells ------------------------------------------------------------------------

// Which palette a cell's picture is drawn in.
enum class IconShade : std::uint8_t { Normal, Dim68, Dim40 };

// The look of one step cell.
struct CellStyle {
    Colour fill = 0;
    Colour stroke = 0;
    bool highlight = false;             // the faint top line of an empty cell
    std::optional<Colour> corner_mark;  // an accent's corner mark
    IconShade shade = IconShade::Normal;
    IconRing ring;
};

// value x under the playhead x silent track x first step of a beat x hovered; glow_unit
// is u(3) of the layout.
CellStyle cell_style(StepValue value, bool playhead, bool silent, bool beat_start, bool hovered,
                     float glow_unit);

struct GridCell {
    std::size_t track = 0;
    std::size_t step = 0;
    friend bool operator==(const GridCell&, const GridCell&) = default;
};

// The cell under a point (edges included); none between cells and outside the grid, and
// none while the layout gives cells no area.
std::optional<GridCell> grid_cell_at(const Layout& layout, Point p);

// The accent's corner mark in a cell: a closed shape along the top right corner.
std::array<Point, 4> accent_mark(float scale, Rect cell);

// ---- Header row ------------------------------------------------------------------------

// The header rectangle over step k, and the box over the four steps of beat b (0..3).
Rect header_step_rect(const Layout& layout, std::size_t step);
Rect header_beat_rect(const Layout& layout, std::size_t beat);
// Around the current beat's four steps from the header to the last row, grown by u(4).
Rect count_in_outline(const Layout& layout, std::size_t beat);

struct HeaderLabelLook {
    std::optional<Colour> fill;  // the playhead's column
    FontStyle style = FontStyle::Mono;
    Colour text = 0;
};
HeaderLabelLook step_label_look(std::size_t step, bool playhead);

struct CountInBoxLook {
    Colour fill = 0;
    Colour stroke = 0;
    Colour text = 0;
};
// Box 0..3 while the click `done` sounds.
CountInBoxLook count_in_box_look(std::size_t box, std::uint64_t done);
// "1", or "1  ·  bar {} of {}" for a count-in of two bars or more.
std::string count_in_first_label(std::uint64_t done, std::uint64_t total);
// "Count-in: {} {} to the first step."; never counts below zero.
std::string count_in_hint(std::uint64_t done, std::uint64_t total);

// ---- Track controls --------------------------------------------------------------------

// The volume slider's band in the volume column of a row: u(22) high, centred.
Rect volume_band(const Layout& layout, std::size_t track);
// The sound control's chevron: an open line of three points.
std::array<Point, 3> sound_chevron(const Layout& layout, Rect control);
// The volume percent of a slider value: clamped to 0..1 first; none for NaN.
std::optional<std::uint8_t> volume_from_slider(float value);

// ---- Step edits ------------------------------------------------------------------------

// The value a press writes: a plain press toggles a hit; an accent press (secondary
// button, or Shift) turns an accent into a hit and anything else into an accent.
StepValue pressed_value(StepValue current, bool accent_press);

// A press on cell (track, step) of the selected section: one undo step for the whole
// stroke it starts, the song marked changed, and the new hit auditioned while stopped.
void press_step(App& app, std::size_t track, std::size_t step, bool accent_press);
// A held button over cell (track, step) during a stroke: writes the stroke's value into
// the section where the stroke started, only while that section is the one shown and
// only on the stroke's track. Returns true when the cell changed (the song is then
// marked changed).
bool paint_step(App& app, std::size_t track, std::size_t step);

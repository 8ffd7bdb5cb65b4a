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

inline constexpr Colour TEXT_BRIGHT = rgb(0xe7e8ec);    // labels, names, values
inline constexpr Colour TEXT_DIM = rgb(0x767882);       // column titles, silent tracks
inline constexpr Colour TEXT_ON_AMBER = rgb(0x17181b);  // text on an amber fill
inline constexpr Colour AMBER = rgb(0xe9a93b);          // selected cells, playhead, current beat
inline constexpr Colour AMBER_LIGHT = rgb(0xf4bd5a);    // first count-in beat, text cursor
inline constexpr Colour AMBER_DEEP = rgb(0x7a5413);     // strokes of amber cells, selection
inline constexpr Colour OUTLINE = rgb(0x0c0c0e);        // outline of cells, tracks and knobs
inline constexpr Colour TOP_BAR_FILL = rgb(0x17181b);
inline constexpr Colour PANEL_FILL = rgb(0x2a2a2e);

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

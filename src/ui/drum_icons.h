// The drum pictures of the kit tracks: each drum seen from above, drawn from circles,
// circle outlines, polylines, convex shapes and rounded rectangles in the colours of a
// 15-colour palette, so that a dimmed palette gives the faded pictures of empty cells
// and silent tracks. An optional ring with a soft glow marks a hit.
//
// Every picture is designed in a 48 x 48 box centred at (24, 24); drawn at size S the
// design units are multiplied by S / 48, so the pictures stay sharp at any size.
// The shapes go to an IconCanvas: the window's canvas paints them into a draw list,
// tests record them. UI thread.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "base/colour.h"
#include "base/geometry.h"
#include "ui/text.h"
#include "ui/theme.h"

// The normal palette of the pictures (the grid dims copies of it).
extern const Palette ICON_PALETTE;

// The mark around a picture: a ring of `width` design units in `colour` and, when `glow`
// (pixels) is above 0, three wider faint rings under it.
struct IconRing {
    bool on = false;
    Colour colour = 0;
    float width = 0.0f;
    float glow = 0.0f;
};

// Whether two rings draw alike (the colour, width and glow of a ring that is off do not
// matter).
bool same_ring(const IconRing& a, const IconRing& b);

// The design box and the ring's radius in design units.
inline constexpr float ICON_DESIGN_SIZE = 48.0f;
inline constexpr float ICON_RING_RADIUS = 22.6f;

// Where the shapes of a picture go, in window pixels. Widths are stroke widths centred
// on the outline; polygons are convex.
class IconCanvas {
  public:
    virtual ~IconCanvas() = default;
    virtual void fill_circle(Point centre, float radius, Colour colour) = 0;
    virtual void stroke_circle(Point centre, float radius, float width, Colour colour) = 0;
    virtual void stroke_polyline(std::span<const Point> points, bool closed, float width,
                                 Colour colour) = 0;
    virtual void fill_polygon(std::span<const Point> points, Colour colour) = 0;
    virtual void fill_rounded_rect(Rect rect, float radius, Colour colour) = 0;
    virtual void stroke_rounded_rect(Rect rect, float radius, float width, Colour colour) = 0;
};

// The point at `degrees` (from +x towards +y) on the circle of `radius` around `centre`.
Point icon_arc_point(Point centre, float radius, float degrees);

// Builds the ring (when on) and then the picture of kit track `track` (0 kick, 1 snare,
// 2 snare roll, 3 hat closed, 4 hat open, 5 hat foot, 6 ride, 7 crash, 8 tom, any other
// index the floor tom) centred at `centre` with size `size` in pixels. A size that is not
// a positive finite number draws nothing.
void build_drum_icon(IconCanvas& canvas, Point centre, float size, std::uint64_t track,
                     const Palette& palette, const IconRing& ring);

// Paints the picture into the painter's draw list; the list's clip rectangle limits it.
void draw_drum_icon(const Painter& painter, float cx, float cy, float size, std::uint64_t track,
                    const Palette& palette, const IconRing& ring);

// The pixels per point of the frame being drawn, as the pictures' looks take it (1
// outside a frame).
float drum_icon_pixel_scale();

// Notes a look of a picture that coming frames may draw, so that the painter's icon sheet
// bakes it with the looks on screen (a frame draws a look it has not baked from shapes).
void want_drum_icon(const Painter& painter, float size, std::uint64_t track, const Palette& palette,
                    const IconRing& ring);

// Draws the pictures of one frame: a look baked on the painter's icon sheet as one quad;
// any other look from its shapes, copying the vertices of a picture already drawn in
// this frame with the same track, size, palette and ring, moved to the new centre (the
// grid repeats a handful of looks up to 170 times). Use one per frame and draw list.
class DrumIconStamps {
  public:
    void draw(const Painter& painter, float cx, float cy, float size, std::uint64_t track,
              const Palette& palette, const IconRing& ring);

  private:
    struct Stamp {
        const void* list;
        const Palette* palette;
        std::uint64_t track;
        float size;
        IconRing ring;
        Point centre;
        int first_vertex, vertex_count;
        int first_index, index_count;
        unsigned int first_vertex_index;  // the index value of the first vertex
    };
    static constexpr std::size_t MAX_STAMPS = 96;
    std::array<Stamp, MAX_STAMPS> stamps_{};
    std::size_t count_ = 0;
};

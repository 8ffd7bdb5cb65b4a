#include "ui/drum_icons.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>

#include "ui/fonts.h"
#include "ui/icon_sheet.h"

const Palette ICON_PALETTE = {
    rgb(0x2a63d6),  // 0 wooden shells
    rgb(0xb4d0ff),  // 1 sparkle dots
    rgb(0xd3d9e0),  // 2 chrome
    rgb(0xffffff),  // 3 shine arcs
    rgb(0xa9b2bd),  // 4 metal shell, pedal rod, floor tom feet
    rgb(0x56606b),  // 5 dark outlines
    rgb(0xf4f0e6),  // 6 drum heads
    rgb(0xcbc4b2),  // 7 inner head ring, snare wires, kick patch
    rgb(0xd9b44c),  // 8 cymbal bronze
    rgb(0xb8923a),  // 9 lower hi-hat edges
    rgb(0x8a6a1c),  // 10 cymbal grooves and edge, lower hi-hat
    rgb(0xf6e08f),  // 11 bell and shine wedges
    rgb(0xdfc393),  // 12 light stick wood
    rgb(0x5a3d18),  // 13 dark stick wood
    rgb(0x25252a),  // 14 dark parts
};

namespace {

constexpr float PI = 3.14159265358979f;
constexpr float DESIGN_CENTRE = 24.0f;
// Arcs in this file have at most this many segments.
constexpr int MAX_ARC_SEGMENTS = 8;

enum PaletteIndex : std::size_t {
    WOOD = 0,
    SPARKLE = 1,
    CHROME = 2,
    SHINE = 3,
    METAL = 4,
    DARK_OUTLINE = 5,
    HEAD = 6,
    HEAD_RING = 7,
    BRONZE = 8,
    LOWER_EDGE = 9,
    GROOVE = 10,
    BELL = 11,
    STICK_LIGHT = 12,
    STICK_DARK = 13,
    DARK_PART = 14,
};

// The colour with its opacity multiplied by a / 255.
Colour scaled_alpha(Colour c, std::uint32_t a) {
    return with_alpha(c, static_cast<std::uint8_t>(alpha(c) * a / 255u));
}

// One picture being drawn: maps design units to pixels and holds the palette.
struct Icon {
    IconCanvas& canvas;
    const Palette& palette;
    Point centre;
    float s;        // pixels per design unit
    float outline;  // width of the lugs', claws', legs' and pedal's outline, pixels

    Point at(float x, float y) const {
        return {centre.x + (x - DESIGN_CENTRE) * s, centre.y + (y - DESIGN_CENTRE) * s};
    }
    Point at(Point p) const { return at(p.x, p.y); }

    void disc(Point c, float r, Colour colour) const { canvas.fill_circle(at(c), r * s, colour); }
    void ring(Point c, float r, float width, Colour colour) const {
        canvas.stroke_circle(at(c), r * s, width * s, colour);
    }
    void line(Point a, Point b, float width, Colour colour) const {
        const Point pts[] = {at(a), at(b)};
        canvas.stroke_polyline(pts, false, width * s, colour);
    }
    // An open arc of `segments` segments, start angle a0 degrees, sweep a fraction of a turn.
    void arc(Point c, float r, float a0, float sweep, int segments, float width,
             Colour colour) const {
        std::array<Point, MAX_ARC_SEGMENTS + 1> pts;
        const int n = std::clamp(segments, 1, MAX_ARC_SEGMENTS);
        for (int i = 0; i <= n; ++i) {
            const float a = a0 + 360.0f * sweep * static_cast<float>(i) / static_cast<float>(n);
            pts[static_cast<std::size_t>(i)] = at(icon_arc_point(c, r, a));
        }
        canvas.stroke_polyline(std::span(pts.data(), static_cast<std::size_t>(n) + 1), false,
                               width * s, colour);
    }
    // A convex shape given in design units, filled and outlined (the outline is left out
    // when its colour is fully transparent).
    void outlined_shape(std::span<const Point> design, Colour fill) const {
        std::array<Point, 8> pts;
        const std::size_t n = std::min(design.size(), pts.size());
        for (std::size_t i = 0; i < n; ++i) pts[i] = at(design[i]);
        canvas.fill_polygon(std::span(pts.data(), n), fill);
        if (alpha(palette[DARK_OUTLINE]) != 0)
            canvas.stroke_polyline(std::span(pts.data(), n), true, outline, palette[DARK_OUTLINE]);
    }
    void outlined_disc(Point c, float r, Colour fill) const {
        disc(c, r, fill);
        if (alpha(palette[DARK_OUTLINE]) != 0)
            canvas.stroke_circle(at(c), r * s, outline, palette[DARK_OUTLINE]);
    }
};

constexpr Point CENTRE{DESIGN_CENTRE, DESIGN_CENTRE};

Point polar(Point c, float r, float degrees, float side) {
    const float a = degrees * (PI / 180.0f);
    const float ux = std::cos(a), uy = std::sin(a);
    // Along the radius by r, then along the tangent by `side`.
    return {c.x + ux * r - uy * side, c.y + uy * r + ux * side};
}

// A bar along the radius at `degrees`, from radius r0 to r1, with half-widths w0 at r0 and
// w1 at r1.
void radial_bar(const Icon& icon, float degrees, float r0, float r1, float w0, float w1,
                Colour fill) {
    const Point quad[] = {polar(CENTRE, r0, degrees, -w0), polar(CENTRE, r1, degrees, -w1),
                          polar(CENTRE, r1, degrees, w1), polar(CENTRE, r0, degrees, w0)};
    icon.outlined_shape(quad, fill);
}

struct DrumSpec {
    float head;   // a: head radius
    float shell;  // b: shell radius
    float rim;    // c: rim width
    bool metal;
};

void round_drum(const Icon& icon, const DrumSpec& d) {
    const Palette& p = icon.palette;
    const float a = d.head, b = d.shell, c = d.rim;
    const float m = (a + c + b) / 2.0f;
    icon.disc(CENTRE, b, d.metal ? p[METAL] : p[WOOD]);
    if (!d.metal) {
        // Two rings of sparkle dots: one every 2 units of arc, then one every 2.55 units
        // starting 1.1 units in.
        const float inner = m - 0.5f;
        const int inner_count = static_cast<int>(std::floor(PI * inner));
        for (int i = 0; i < inner_count; ++i) {
            const float deg = (2.0f * static_cast<float>(i) / inner) * (180.0f / PI);
            icon.disc(icon_arc_point(CENTRE, inner, deg), 0.36f, p[SPARKLE]);
        }
        const float outer = m + 0.45f;
        const int outer_count = static_cast<int>(std::floor(2.0f * PI * outer / 2.55f));
        for (int i = 0; i < outer_count; ++i) {
            const float deg = ((1.1f + 2.55f * static_cast<float>(i)) / outer) * (180.0f / PI);
            icon.disc(icon_arc_point(CENTRE, outer, deg), 0.32f, p[SPARKLE]);
        }
    } else {
        icon.arc(CENTRE, m, -60.0f, 0.07f, 4, 1.0f, p[SHINE]);
        icon.arc(CENTRE, m, 20.0f, 0.05f, 3, 1.0f, p[SHINE]);
        icon.arc(CENTRE, m, 120.0f, 0.07f, 4, 1.0f, p[SHINE]);
        icon.arc(CENTRE, m, 215.0f, 0.04f, 2, 1.0f, p[SHINE]);
        icon.ring(CENTRE, b - 0.25f, 0.5f, p[DARK_OUTLINE]);
    }
    // Rim, its edge and two shine arcs.
    icon.ring(CENTRE, a + c / 2.0f, c, p[CHROME]);
    icon.ring(CENTRE, a + c, 0.4f, p[DARK_OUTLINE]);
    icon.arc(CENTRE, a + c / 2.0f, -165.0f, 0.16f, 8, 0.45f * c, p[SHINE]);
    icon.arc(CENTRE, a + c / 2.0f, 25.0f, 0.08f, 4, 0.45f * c, p[SHINE]);
    // Head.
    icon.disc(CENTRE, a, p[HEAD]);
    icon.ring(CENTRE, a - 0.2f, 0.4f, p[DARK_OUTLINE]);
    icon.ring(CENTRE, a - 2.0f, 0.6f, p[HEAD_RING]);
}

// Bow-tie lugs along the rim's tangent, the first at `start` - 90 degrees.
void lugs(const Icon& icon, int count, float r, float start) {
    for (int i = 0; i < count; ++i) {
        const float deg =
            start - 90.0f + static_cast<float>(i) * 360.0f / static_cast<float>(count);
        for (const float side : {2.1f, -2.1f}) {
            const Point quad[] = {
                polar(CENTRE, r - 1.5f, deg, side), polar(CENTRE, r + 1.5f, deg, side),
                polar(CENTRE, r + 0.55f, deg, 0.0f), polar(CENTRE, r - 0.55f, deg, 0.0f)};
            icon.outlined_shape(quad, icon.palette[CHROME]);
        }
    }
}

void cymbal(const Icon& icon, Point c, float radius, float bell, std::span<const float> grooves) {
    const Palette& p = icon.palette;
    icon.disc(c, radius, p[BRONZE]);
    // Two shine wedges: fans from the centre to an arc of 7 points.
    for (const float from : {-66.0f, 114.0f}) {
        std::array<Point, 8> fan;
        fan[0] = c;
        for (int i = 0; i < 7; ++i)
            fan[static_cast<std::size_t>(i) + 1] =
                icon_arc_point(c, radius - 0.3f, from + 26.0f * static_cast<float>(i) / 6.0f);
        std::array<Point, 8> px;
        for (std::size_t i = 0; i < fan.size(); ++i) px[i] = icon.at(fan[i]);
        icon.canvas.fill_polygon(px, scaled_alpha(p[BELL], 97));
    }
    for (const float g : grooves) icon.ring(c, g, 0.5f, p[GROOVE]);
    icon.ring(c, radius, 0.7f, p[GROOVE]);
    icon.disc(c, bell, p[BELL]);
    icon.ring(c, bell, 0.6f, p[GROOVE]);
    icon.disc(c, 1.3f, p[CHROME]);
    icon.disc(c, 0.5f, p[DARK_PART]);
}

void snare(const Icon& icon, bool strainer) {
    const Palette& p = icon.palette;
    round_drum(icon, {13.4f, 17.4f, 1.9f, true});
    lugs(icon, 8, 17.1f, 22.5f);
    for (const float dx : {-3.3f, 3.3f})
        icon.line({24.0f + dx, 24.0f - 10.7f}, {24.0f + dx, 24.0f + 10.7f}, 0.7f, p[HEAD_RING]);
    for (const float dx : {-1.1f, 1.1f})
        icon.line({24.0f + dx, 24.0f - 11.15f}, {24.0f + dx, 24.0f + 11.15f}, 0.7f, p[HEAD_RING]);
    if (strainer) {
        const Point body[] = {{40.6f, 20.2f}, {45.0f, 20.2f}, {45.0f, 27.8f}, {40.6f, 27.8f}};
        icon.outlined_shape(body, p[CHROME]);
        icon.canvas.fill_rounded_rect(Rect{icon.at(41.8f, 22.0f).x, icon.at(41.8f, 22.0f).y,
                                           icon.at(43.8f, 26.0f).x, icon.at(43.8f, 26.0f).y},
                                      0.0f, p[DARK_OUTLINE]);
    }
}

void kick(const Icon& icon) {
    const Palette& p = icon.palette;
    round_drum(icon, {15.6f, 20.4f, 2.3f, false});
    for (int k = 0; k < 8; ++k) {
        const float deg = 22.5f + 45.0f * static_cast<float>(k);
        radial_bar(icon, deg, 15.4f, 21.0f, 1.0f, 1.0f, p[CHROME]);
        radial_bar(icon, deg, 15.4f, 17.1f, 1.7f, 1.7f, p[CHROME]);
    }
    icon.ring(CENTRE, 4.6f, 0.7f, p[HEAD_RING]);
}

void snare_roll(const Icon& icon) {
    const Palette& p = icon.palette;
    snare(icon, false);
    for (const float side : {-1.0f, 1.0f}) {
        const Point butt{24.0f + side * 18.5f, 45.5f};
        const Point neck{24.0f + side * 4.4f, 23.4f};
        const Point tip{24.0f + side * 4.0f, 22.8f};
        icon.line(butt, neck, 4.8f, p[STICK_DARK]);
        icon.disc(tip, 3.2f, p[STICK_DARK]);
        icon.line(butt, neck, 2.7f, p[STICK_LIGHT]);
        icon.disc(tip, 2.4f, p[STICK_LIGHT]);
    }
}

void hat_closed(const Icon& icon) {
    const Palette& p = icon.palette;
    icon.disc(CENTRE, 16.4f, p[GROOVE]);
    icon.ring(CENTRE, 16.4f, 0.6f, p[LOWER_EDGE]);
    const float grooves[] = {11.4f, 8.0f};
    cymbal(icon, CENTRE, 14.8f, 4.0f, grooves);
}

void hat_open(const Icon& icon) {
    const Palette& p = icon.palette;
    const Point lower{27.2f, 27.4f};
    icon.disc(lower, 13.8f, p[GROOVE]);
    icon.ring(lower, 13.5f, 0.7f, p[LOWER_EDGE]);
    icon.ring(lower, 10.2f, 0.5f, p[LOWER_EDGE]);
    const float grooves[] = {10.6f, 7.4f};
    cymbal(icon, {21.0f, 20.8f}, 13.8f, 3.8f, grooves);
}

void hat_foot(const Icon& icon) {
    const Palette& p = icon.palette;
    const Point top{24.0f, 13.3f};
    icon.disc(top, 10.7f, p[GROOVE]);
    icon.ring(top, 10.7f, 0.6f, p[LOWER_EDGE]);
    const float grooves[] = {6.6f};
    cymbal(icon, top, 9.5f, 2.9f, grooves);
    icon.line({24.0f, 22.6f}, {24.0f, 27.0f}, 1.5f, p[METAL]);
    const Point board[] = {{19.6f, 26.6f}, {28.4f, 26.6f}, {29.9f, 39.2f}, {18.1f, 39.2f}};
    icon.outlined_shape(board, p[CHROME]);
    const float ys[] = {29.4f, 32.2f, 35.0f, 37.6f};
    const float half[] = {3.0f, 3.3f, 3.6f, 3.9f};
    for (std::size_t i = 0; i < 4; ++i)
        icon.line({24.0f - half[i], ys[i]}, {24.0f + half[i], ys[i]}, 1.2f, p[DARK_PART]);
    const Point a = icon.at(18.0f, 39.2f), b = icon.at(30.0f, 44.2f);
    const Rect heel{a.x, a.y, b.x, b.y};
    icon.canvas.fill_rounded_rect(heel, 1.3f * icon.s, p[DARK_PART]);
    if (alpha(p[DARK_OUTLINE]) != 0)
        icon.canvas.stroke_rounded_rect(heel, 1.3f * icon.s, icon.outline, p[DARK_OUTLINE]);
}

void tom(const Icon& icon) {
    round_drum(icon, {12.2f, 16.4f, 1.9f, false});
    lugs(icon, 6, 16.1f, 0.0f);
}

void floor_tom(const Icon& icon) {
    const Palette& p = icon.palette;
    // The legs reach out from under the shell, which is drawn over their inner ends.
    for (const float deg : {-22.5f, 112.5f, 247.5f}) {
        radial_bar(icon, deg, 17.8f, 20.4f, 0.95f, 0.8f, p[CHROME]);
        icon.outlined_disc(polar(CENTRE, 20.2f, deg, 0.0f), 1.45f, p[METAL]);
    }
    round_drum(icon, {14.6f, 18.9f, 1.9f, false});
    lugs(icon, 8, 18.5f, 0.0f);
}

}  // namespace

Point icon_arc_point(Point centre, float radius, float degrees) {
    const float a = degrees * (PI / 180.0f);
    return {centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)};
}

void build_drum_icon(IconCanvas& canvas, Point centre, float size, std::uint64_t track,
                     const Palette& palette, const IconRing& ring) {
    if (!(size > 0.0f) || !std::isfinite(size) || !std::isfinite(centre.x) ||
        !std::isfinite(centre.y))
        return;
    const float s = size / ICON_DESIGN_SIZE;
    const Icon icon{canvas, palette, centre, s, std::max(0.35f * s, 0.5f)};

    if (ring.on) {
        const float x = ring.width * s;
        const float g = ring.glow;
        const float r = ICON_RING_RADIUS * s;
        if (g > 0.0f && std::isfinite(g)) {
            canvas.stroke_circle(centre, r, 2.0f * g + x, scaled_alpha(ring.colour, 26));
            canvas.stroke_circle(centre, r, 1.2f * g + x, scaled_alpha(ring.colour, 38));
            canvas.stroke_circle(centre, r, 0.6f * g + x, scaled_alpha(ring.colour, 51));
        }
        canvas.stroke_circle(centre, r, x, ring.colour);
    }

    switch (track) {
        case 0:
            kick(icon);
            break;
        case 1:
            snare(icon, true);
            break;
        case 2:
            snare_roll(icon);
            break;
        case 3:
            hat_closed(icon);
            break;
        case 4:
            hat_open(icon);
            break;
        case 5:
            hat_foot(icon);
            break;
        case 6: {
            const float grooves[] = {17.0f, 13.6f, 10.2f};
            cymbal(icon, CENTRE, 20.6f, 5.6f, grooves);
            break;
        }
        case 7: {
            const float grooves[] = {14.2f, 9.8f};
            cymbal(icon, CENTRE, 18.2f, 3.6f, grooves);
            break;
        }
        case 8:
            tom(icon);
            break;
        default:
            floor_tom(icon);
            break;
    }
}

namespace {

// Paints the shapes into a draw list.
class DrawListCanvas final : public IconCanvas {
  public:
    explicit DrawListCanvas(const Painter& painter) : painter_(painter) {}

    void fill_circle(Point centre, float radius, Colour colour) override {
        // A dot narrower than a pixel lights one pixel by its coverage: what anti-aliasing
        // would show, at a fraction of the vertices (a wooden shell has about 100 dots).
        if (painter_.list && radius > 0.0f && radius < 0.5f) {
            const float coverage = PI * radius * radius;
            const Colour c = with_alpha(
                colour, static_cast<std::uint8_t>(std::lround(alpha(colour) * coverage)));
            painter_.list->AddRectFilled({centre.x - 0.5f, centre.y - 0.5f},
                                         {centre.x + 0.5f, centre.y + 0.5f}, c);
            return;
        }
        ::fill_circle(painter_, centre, radius, colour);
    }
    void stroke_circle(Point centre, float radius, float width, Colour colour) override {
        if (!painter_.list || !(radius > 0.0f) || !std::isfinite(radius) || !(width > 0.0f) ||
            !std::isfinite(width))
            return;
        // The toolkit strokes its circle at radius - 0.5; the outline belongs at the radius.
        painter_.list->AddCircle({centre.x, centre.y}, radius + 0.5f, colour, 0, width);
    }
    void stroke_polyline(std::span<const Point> points, bool closed, float width,
                         Colour colour) override {
        if (!(width > 0.0f) || !std::isfinite(width)) return;
        stroke_path(painter_, points, closed, width, colour);
    }
    void fill_polygon(std::span<const Point> points, Colour colour) override {
        // The toolkit's anti-aliased fill wants the points clockwise on the screen.
        float area = 0.0f;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const Point a = points[i], b = points[(i + 1) % points.size()];
            area += a.x * b.y - b.x * a.y;
        }
        if (area >= 0.0f) {
            fill_convex(painter_, points, colour);
            return;
        }
        std::array<Point, 16> reversed;
        const std::size_t n = std::min(points.size(), reversed.size());
        for (std::size_t i = 0; i < n; ++i) reversed[i] = points[n - 1 - i];
        fill_convex(painter_, std::span(reversed.data(), n), colour);
    }
    void fill_rounded_rect(Rect rect, float radius, Colour colour) override {
        ::fill_rect(painter_, rect, radius, colour);
    }
    void stroke_rounded_rect(Rect rect, float radius, float width, Colour colour) override {
        if (!painter_.list || !(width > 0.0f)) return;
        painter_.list->PathRect({rect.min_x, rect.min_y}, {rect.max_x, rect.max_y}, radius);
        painter_.list->PathStroke(colour, ImDrawFlags_Closed, width);
    }

  private:
    const Painter& painter_;
};

}  // namespace

void draw_drum_icon(const Painter& painter, float cx, float cy, float size, std::uint64_t track,
                    const Palette& palette, const IconRing& ring) {
    DrawListCanvas canvas(painter);
    build_drum_icon(canvas, Point{cx, cy}, size, track, palette, ring);
}

bool same_ring(const IconRing& a, const IconRing& b) {
    if (a.on != b.on) return false;
    return !a.on || (a.colour == b.colour && a.width == b.width && a.glow == b.glow);
}

namespace {

// The sheet's look of a picture the painter draws; none without a sheet or for a size
// that draws nothing.
std::optional<IconLook> sheet_look(const Painter& painter, float size, std::uint64_t track,
                                   const Palette& palette, const IconRing& ring) {
    if (!painter.fonts || !(size > 0.0f) || !std::isfinite(size)) return std::nullopt;
    return IconLook{track, size, palette, ring, drum_icon_pixel_scale()};
}

// One quad of the sheet, on whole pixels so that every texel lands on one pixel.
void stamp_placed(ImDrawList& list, const IconSheet& sheet, const IconPlacement& placed,
                  const IconLook& look, float cx, float cy) {
    const float ps = look.pixel_scale;
    const float x = std::round(cx * ps - placed.centre.x) / ps;
    const float y = std::round(cy * ps - placed.centre.y) / ps;
    list.AddImage(
        sheet.texture(), {x, y},
        {x + static_cast<float>(placed.width) / ps, y + static_cast<float>(placed.height) / ps},
        {placed.uv_min.x, placed.uv_min.y}, {placed.uv_max.x, placed.uv_max.y});
}

}  // namespace

float drum_icon_pixel_scale() {
    const float ps = ImGui::GetCurrentContext() ? ImGui::GetIO().DisplayFramebufferScale.x : 1.0f;
    return ps > 0.0f && std::isfinite(ps) ? ps : 1.0f;
}

void want_drum_icon(const Painter& painter, float size, std::uint64_t track, const Palette& palette,
                    const IconRing& ring) {
    if (const std::optional<IconLook> look = sheet_look(painter, size, track, palette, ring))
        painter.fonts->icons().want(*look);
}

void DrumIconStamps::draw(const Painter& painter, float cx, float cy, float size,
                          std::uint64_t track, const Palette& palette, const IconRing& ring) {
    ImDrawList* list = painter.list;
    if (list == nullptr) return;
    if (std::isfinite(cx) && std::isfinite(cy)) {
        if (const std::optional<IconLook> look = sheet_look(painter, size, track, palette, ring)) {
            IconSheet& sheet = painter.fonts->icons();
            if (const IconPlacement* placed = sheet.find(*look))
                return stamp_placed(*list, sheet, *placed, *look, cx, cy);
        }
    }
    for (std::size_t i = 0; i < count_; ++i) {
        const Stamp& s = stamps_[i];
        if (s.list != list || s.palette != &palette || s.track != track || s.size != size ||
            !same_ring(s.ring, ring))
            continue;
        const float dx = cx - s.centre.x, dy = cy - s.centre.y;
        // Reserving may start a new command (past 65,535 vertices) and move the buffers:
        // read the source by index afterwards.
        list->PrimReserve(s.index_count, s.vertex_count);
        ImDrawVert* out = list->_VtxWritePtr;
        std::memcpy(out, list->VtxBuffer.Data + s.first_vertex,
                    static_cast<std::size_t>(s.vertex_count) * sizeof(ImDrawVert));
        for (int v = 0; v < s.vertex_count; ++v) {
            out[v].pos.x += dx;
            out[v].pos.y += dy;
        }
        // Index values are relative to the command's vertex offset: shift them all alike
        // (the arithmetic wraps like the 16-bit indices themselves).
        const auto shift = static_cast<ImDrawIdx>(list->_VtxCurrentIdx - s.first_vertex_index);
        const ImDrawIdx* idx = list->IdxBuffer.Data + s.first_index;
        ImDrawIdx* out_idx = list->_IdxWritePtr;
        for (int k = 0; k < s.index_count; ++k) out_idx[k] = static_cast<ImDrawIdx>(idx[k] + shift);
        list->_VtxWritePtr += s.vertex_count;
        list->_IdxWritePtr += s.index_count;
        list->_VtxCurrentIdx += static_cast<unsigned int>(s.vertex_count);
        return;
    }
    const int v0 = list->VtxBuffer.Size, i0 = list->IdxBuffer.Size;
    const unsigned int base = list->_VtxCurrentIdx;
    const unsigned int offset = list->_CmdHeader.VtxOffset;
    draw_drum_icon(painter, cx, cy, size, track, palette, ring);
    // A picture that started a new vertex block (past 65,535 vertices) is not kept:
    // its indices count from two bases.
    if (count_ == MAX_STAMPS || list->_CmdHeader.VtxOffset != offset) return;
    stamps_[count_++] = Stamp{list,  &palette,
                              track, size,
                              ring,  Point{cx, cy},
                              v0,    list->VtxBuffer.Size - v0,
                              i0,    list->IdxBuffer.Size - i0,
                              base};
}
